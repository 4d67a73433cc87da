// Every attached unit, watched from one poll loop: the listing taken again when a rescan is due, a unit
// new to it opened, one gone marked down and opened again when it is listed again. Single-threaded:
// step() is the whole loop body, so tests run it on the simulated bus's virtual clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "monitor/recording.h"
#include "monitor/snapshot.h"
#include "monitor/unit_watch.h"
#include "platform/platform.h"

namespace monitor {

inline constexpr std::int64_t RescanIntervalMs = 1000;

// When to take the listing again where the platform tells no bus change (Windows), or while a listed
// unit waits to be opened: every RescanIntervalMs. Elsewhere the hotplug waitable tells.
bool RescanDue(std::int64_t nowMs, std::optional<std::int64_t> lastScanMs);

// What the loop waits for after a round: input on the open units' waitables (and the hotplug waitable,
// where there is one), for at most pauseMs; or, where an open unit has no waitable, a short pause after
// which its reports are read whatever came.
struct NextRound {
    static constexpr std::uint32_t NoLimit = 0xffffffff;  // nothing but a waitable ends the wait
    std::uint32_t pauseMs = 0;
    std::vector<std::intptr_t> waitables;  // empty: pause, then the next round
};
// `hotplug` is the platform's HotplugWaitable, NoInputWaitable where it has none; `timedRescans` whether
// the next rescan comes by the clock all the same.
NextRound PlanNextRound(std::int64_t msUntilRescan, std::size_t openUnits, std::vector<std::intptr_t> waitables,
                        std::intptr_t hotplug = platform::Platform::NoInputWaitable, bool timedRescans = true);

class Fleet {
public:
    // Events of every unit's recording go to `onEvent` after the unit has counted them.
    Fleet(platform::Platform& os, RecordingStore& store, NowUs nowUs, std::function<void(const UnitEvent&)> onEvent,
          SolutionListener onSolution = {});

    // A rescan when due, then one read of every open unit; what to wait for before the next round.
    NextRound step();
    std::vector<UnitSnapshot> units() const;

private:
    void rescan();

    platform::Platform& os_;
    RecordingStore& store_;
    NowUs nowUs_;
    std::function<void(const UnitEvent&)> onEvent_;
    SolutionListener onSolution_;
    std::optional<std::int64_t> lastScanMs_;
    std::intptr_t hotplug_;
    bool timedRescans_ = true;  // the last round's plan: the clock decides the next rescan
    std::vector<std::unique_ptr<UnitWatch>> watches_;  // in the order first listed
};

}  // namespace monitor
