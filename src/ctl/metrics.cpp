/*
 * Takes one reading of each attached unit, one after another, and writes them together as metric
 * families. A unit that cannot be opened or read still gets a reading, with whatever Measure had
 * filled in by then, and the command returns ExitOk.
 */
#include "ctl/metrics.h"

#include <optional>
#include <vector>

#include "ctl/exit_status.h"
#include "exposition/unit_families.h"
#include "unit/navigation.h"
#include "unit/unit_listing.h"
#include "unit/unit_session.h"

namespace ctl {

namespace {

// Also the step by which the wait is counted: 3000 ms are at most 300 polls, and time spent in the
// polls themselves is not counted.
constexpr std::uint32_t PollIntervalMs = 10;

exposition::UnitReading Measure(const Context& context, const unit::UnitListing& listing)
{
    exposition::UnitReading state = exposition::ReadingOf(listing);
    if (listing.openProblem != unit::OpenProblem::None)
        return state;
    unit::UnitSession session(context.os);
    protocol::Configuration configuration;
    if (session.open(listing.serial) != unit::UnitError::None ||
        session.readConfiguration(configuration) != unit::UnitError::None)
        return state;
    state.up = true;
    state.configuration = configuration;
    // Switched on as the window does, and left on for a window that may watch the same unit.
    if (session.setNavigationMessageRates(1) != unit::UnitError::None)
        return state;
    unit::SolutionCollector collector([&](const unit::NavigationSolution& s) {
        // One poll may deliver several solutions; the first is kept.
        if (!state.solution)
            state.solution = s;
    });
    for (std::uint32_t waitedMs = 0; !state.solution && waitedMs < MetricsWaitMs; waitedMs += PollIntervalMs) {
        if (session.poll(collector) != unit::UnitError::None)
            break;
        // Before the first read there are no flags to report, so the field stays unset.
        if (session.counters().reads > 0)
            state.statusFlags = session.statusFlags();
        context.os.Sleep(PollIntervalMs);
    }
    return state;
}

}  // namespace

int Metrics(const Context& context)
{
    std::vector<exposition::UnitReading> units;
    for (const unit::UnitListing& listing : unit::ListUnits(context.os))
        units.push_back(Measure(context, listing));

    exposition::WriteUnitFamilies(context.out, units);
    return ExitOk;
}

}  // namespace ctl
