#include "ctl/metrics.h"

#include <optional>
#include <vector>

#include "ctl/exit_status.h"
#include "protocol/input_report.h"
#include "ui/number_text.h"
#include "unit/navigation.h"
#include "unit/unit_listing.h"
#include "unit/unit_session.h"
#include "unit/unit_strings.h"

namespace ctl {

namespace {

constexpr std::uint32_t PollIntervalMs = 10;

struct UnitState {
    unit::UnitListing listing;
    bool up = false;  // opened and its configuration read
    std::optional<protocol::Configuration> configuration;
    std::optional<std::uint8_t> statusFlags;  // from a read that returned data
    std::optional<unit::NavigationSolution> solution;
};

UnitState Measure(const Context& context, unit::UnitListing listing)
{
    UnitState state;
    state.listing = std::move(listing);
    if (state.listing.openProblem != unit::OpenProblem::None)
        return state;
    unit::UnitSession session(context.os);
    protocol::Configuration configuration;
    if (session.open(state.listing.serial) != unit::UnitError::None ||
        session.readConfiguration(configuration) != unit::UnitError::None)
        return state;
    state.up = true;
    state.configuration = configuration;
    // Switched on as the window does, and left on for a window that may watch the same unit.
    if (session.setNavigationMessageRates(1) != unit::UnitError::None)
        return state;
    unit::SolutionCollector collector([&](const unit::NavigationSolution& s) {
        if (!state.solution)
            state.solution = s;
    });
    for (std::uint32_t waitedMs = 0; !state.solution && waitedMs < MetricsWaitMs; waitedMs += PollIntervalMs) {
        if (session.poll(collector) != unit::UnitError::None)
            break;
        if (session.counters().reads > 0)
            state.statusFlags = session.statusFlags();
        context.os.Sleep(PollIntervalMs);
    }
    return state;
}

std::string Number(double value) { return ui::FormatShortest(value, '.'); }

class Exposition {
public:
    explicit Exposition(std::ostream& out) : out_(out) {}

    // One metric family: its HELP and TYPE, then a sample for each unit that has a value.
    template <typename Value>
    void gauge(const std::vector<UnitState>& units, const char* name, const char* help, Value value)
    {
        std::vector<std::pair<std::string, double>> samples;
        for (const UnitState& u : units)
            if (const std::optional<double> v = value(u))
                samples.emplace_back(LabelValue(unit::Utf8(u.listing.serial)), *v);
        if (samples.empty())
            return;
        out_ << "# HELP " << name << ' ' << help << "\n# TYPE " << name << " gauge\n";
        for (const auto& [serial, v] : samples)
            out_ << name << "{serial=\"" << serial << "\"} " << Number(v) << '\n';
    }

private:
    std::ostream& out_;
};

std::optional<double> Flag(bool value) { return value ? 1.0 : 0.0; }

}  // namespace

std::string LabelValue(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        if (c == '\\' || c == '"')
            escaped += '\\';
        if (c == '\n') {
            escaped += "\\n";
            continue;
        }
        escaped += c;
    }
    return escaped;
}

int Metrics(const Context& context)
{
    std::vector<UnitState> units;
    for (unit::UnitListing& listing : unit::ListUnits(context.os))
        units.push_back(Measure(context, std::move(listing)));

    std::ostream& out = context.out;
    out << "# HELP tempravox_units Units attached to this host.\n# TYPE tempravox_units gauge\n"
        << "tempravox_units " << units.size() << '\n';
    if (!units.empty()) {
        out << "# HELP tempravox_unit_info A unit attached: its firmware and whether it can be opened.\n"
            << "# TYPE tempravox_unit_info gauge\n";
        for (const UnitState& u : units)
            out << "tempravox_unit_info{serial=\"" << LabelValue(unit::Utf8(u.listing.serial)) << "\",firmware=\""
                << protocol::FirmwareText(u.listing.firmware()) << "\",access=\""
                << unit::AccessText(u.listing.openProblem) << "\"} 1\n";
    }
    Exposition e(out);
    e.gauge(units, "tempravox_unit_up", "1 when the unit was opened and its configuration read.",
            [](const UnitState& u) { return Flag(u.up); });
    e.gauge(units, "tempravox_antenna_ok", "1 when the GNSS antenna is fine, 0 when it is shorted.",
            [](const UnitState& u) {
                return u.statusFlags ? Flag(*u.statusFlags & protocol::StatusAntennaOk) : std::nullopt;
            });
    e.gauge(units, "tempravox_gnss_signal_ok", "1 when the unit reports a usable GNSS signal.",
            [](const UnitState& u) {
                return u.statusFlags ? Flag((*u.statusFlags & protocol::StatusAntennaOk) &&
                                            (*u.statusFlags & protocol::StatusGpsSignalOk))
                                     : std::nullopt;
            });
    e.gauge(units, "tempravox_fix_ok", "1 when the receiver has a valid fix.",
            [](const UnitState& u) { return u.solution ? Flag(u.solution->fixOk) : std::nullopt; });
    e.gauge(units, "tempravox_fix_type", "The receiver's fix: 0 none, 2 2D, 3 3D, 5 time only.",
            [](const UnitState& u) {
                return u.solution ? std::optional<double>(u.solution->fixType) : std::nullopt;
            });
    e.gauge(units, "tempravox_satellites_used", "Satellites used in the navigation solution.",
            [](const UnitState& u) {
                return u.solution && u.solution->satellites ? std::optional<double>(u.solution->satellitesUsed())
                                                            : std::nullopt;
            });
    e.gauge(units, "tempravox_mean_cno_dbhz", "Mean carrier-to-noise density of the satellites used, dBHz.",
            [](const UnitState& u) {
                return u.solution && u.solution->satellites ? std::optional<double>(u.solution->meanCnoDbHz())
                                                            : std::nullopt;
            });
    // In base units, as the format wants them: seconds per second.
    e.gauge(units, "tempravox_clock_drift_ratio", "The receiver clock's drift in seconds per second (1e-9: 1 ns/s).",
            [](const UnitState& u) {
                return u.solution && u.solution->clockDriftNsPerS
                           ? std::optional<double>(*u.solution->clockDriftNsPerS * 1e-9)
                           : std::nullopt;
            });
    e.gauge(units, "tempravox_output_enabled", "1 when the RF output is on.", [](const UnitState& u) {
        return u.configuration ? Flag(u.configuration->outputEnabled) : std::nullopt;
    });
    e.gauge(units, "tempravox_output_frequency_hertz", "The output frequency the unit is set to, Hz.",
            [](const UnitState& u) {
                return u.configuration ? std::optional<double>(u.configuration->frequencyHz()) : std::nullopt;
            });
    return ExitOk;
}

}  // namespace ctl
