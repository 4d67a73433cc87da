#include "monitor/fleet.h"

#include <algorithm>
#include <set>

namespace monitor {

namespace {

// Between rounds over open units: their reports queue meanwhile (the host driver keeps dozens), and a
// round takes what came.
constexpr std::uint32_t PauseWithUnitsMs = 20;

}  // namespace

// With a last scan at 5000 the next is due from 6000 on, but also at 4000: a clock set back must
// not put it off.
bool RescanDue(std::int64_t nowMs, std::optional<std::int64_t> lastScanMs)
{
    return !lastScanMs || nowMs - *lastScanMs >= RescanIntervalMs || nowMs < *lastScanMs;
}

std::uint32_t PauseAfterRoundMs(std::size_t openUnits)
{
    return openUnits > 0 ? PauseWithUnitsMs : static_cast<std::uint32_t>(RescanIntervalMs);
}

Fleet::Fleet(platform::Platform& os, RecordingStore& store, NowUs nowUs,
             std::function<void(const UnitEvent&)> onEvent, SolutionListener onSolution)
    : os_(os), store_(store), nowUs_(std::move(nowUs)), onEvent_(std::move(onEvent)), onSolution_(std::move(onSolution))
{
}

std::uint32_t Fleet::step()
{
    const std::int64_t nowMs = nowUs_() / 1000;
    if (RescanDue(nowMs, lastScanMs_)) {
        lastScanMs_ = nowMs;
        rescan();
    }
    std::size_t open = 0;
    for (const auto& watch : watches_) {
        watch->poll();
        open += watch->open() ? 1 : 0;
    }
    return PauseAfterRoundMs(open);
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
        watches_.push_back(std::make_unique<UnitWatch>(os_, listing, store_, nowUs_, onEvent_, onSolution_));
    }
    // A watch made just above has its serial in the set, so only units absent from this listing
    // are told.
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

}  // namespace monitor
