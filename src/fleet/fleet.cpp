#include "fleet/fleet.h"

#include <algorithm>
#include <set>

#include "fleet/input_wait.h"

namespace fleet {

namespace {

// Between rounds over units that cannot be waited on: their reports queue meanwhile (the host driver
// keeps dozens), and a round takes what came.
constexpr std::uint32_t PauseWithoutWaitablesMs = 20;
// A solution's messages come as a burst of reports over some milliseconds.
constexpr std::uint32_t BurstSettleMs = 20;

}  // namespace

bool RescanDue(std::int64_t nowMs, std::optional<std::int64_t> lastScanMs)
{
    return !lastScanMs || nowMs - *lastScanMs >= RescanIntervalMs || nowMs < *lastScanMs;
}

NextRound PlanNextRound(std::int64_t msUntilRescan, std::size_t openUnits, std::vector<std::intptr_t> waitables,
                        std::intptr_t hotplug, bool timedRescans)
{
    const bool told = hotplug != platform::Platform::NoInputWaitable;
    const auto untilRescan = static_cast<std::uint32_t>(std::clamp<std::int64_t>(msUntilRescan, 1, RescanIntervalMs));
    if (waitables.size() < openUnits)
        return {std::min(untilRescan, PauseWithoutWaitablesMs), {}};
    if (told)
        waitables.push_back(hotplug);
    // Open units are read at least once a second (their recordings take a sample a second).
    const std::uint32_t pause = openUnits > 0 || !told || timedRescans ? untilRescan : NextRound::NoLimit;
    if (waitables.empty())
        return {pause, {}};
    return {pause, std::move(waitables)};
}

void WaitForNextRound(platform::Platform& os, NextRound next, std::intptr_t stop, std::uint32_t longestMs)
{
    if (next.pauseMs == NextRound::NoLimit) {
        // Nothing open and the bus tells of changes: asleep until it does, or a stop is asked.
        if (stop == platform::Platform::NoInputWaitable)
            next.pauseMs = RescanIntervalMs;
        else
            next.waitables.push_back(stop);
    }
    next.pauseMs = std::min(next.pauseMs, longestMs);
    if (next.waitables.empty())
        os.Sleep(next.pauseMs);
    else if (WaitForInput(next.waitables, next.pauseMs))
        os.Sleep(BurstSettleMs);
}

Fleet::Fleet(platform::Platform& os, history::Store& store, std::string face, NowUs nowUs, EventListener onEvent,
             SolutionListener onSolution)
    : os_(os), store_(store), face_(std::move(face)), nowUs_(std::move(nowUs)), onEvent_(std::move(onEvent)),
      onSolution_(std::move(onSolution)), hotplug_(os.HotplugWaitable())
{
}

NextRound Fleet::step()
{
    const std::int64_t nowMs = nowUs_() / 1000;
    const bool due = hotplug_ == platform::Platform::NoInputWaitable || timedRescans_
                         ? RescanDue(nowMs, lastScanMs_)
                         : WaitForInput({hotplug_}, 0);  // the walk drains it
    if (due || !lastScanMs_) {
        lastScanMs_ = nowMs;
        rescan();
    }
    std::size_t open = 0;
    std::vector<std::intptr_t> waitables;
    for (const auto& watch : watches_) {
        watch->poll();
        if (!watch->open())
            continue;
        ++open;
        if (const std::intptr_t waitable = watch->inputWaitable(); waitable != platform::Platform::NoInputWaitable)
            waitables.push_back(waitable);
    }
    timedRescans_ = std::any_of(watches_.begin(), watches_.end(), [](const auto& w) { return w->waitingToOpen(); });
    return PlanNextRound(*lastScanMs_ + RescanIntervalMs - nowUs_() / 1000, open, std::move(waitables), hotplug_,
                         timedRescans_);
}

void Fleet::rescan()
{
    std::set<std::u16string> listed;
    for (const unit::UnitListing& listing : unit::ListUnits(os_)) {
        // A second unit with the same whole serial would share its series and history: the first is watched.
        if (!listed.insert(listing.serial).second)
            continue;
        const auto found = std::find_if(watches_.begin(), watches_.end(),
                                        [&](const auto& w) { return w->serial() == listing.serial; });
        if (found != watches_.end()) {
            (*found)->listed(listing);
            continue;
        }
        watches_.push_back(std::make_unique<UnitWatch>(os_, listing, store_, face_, nowUs_, onEvent_, onSolution_));
    }
    for (const auto& watch : watches_)
        if (!listed.contains(watch->serial()))
            watch->unlisted();
}

std::vector<UnitSnapshot> Fleet::units() const
{
    std::vector<UnitSnapshot> units;
    units.reserve(watches_.size());
    for (const auto& watch : watches_)
        units.push_back(watch->snapshot());
    return units;
}

}  // namespace fleet
