// Every attached unit, watched from one poll loop: the listing taken again when a rescan is due, a unit
// new to it opened, one gone marked down and opened again when it is listed again, each recorded into
// the history by a recorder of its own. The monitor and `tempravoxctl record` both run it.
// Single-threaded: step() is the whole loop body, so tests run it on the simulated bus's virtual clock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fleet/unit_watch.h"
#include "history/store.h"
#include "platform/platform.h"

namespace fleet {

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

// Waits as `next` says. A wait without limit also ends on `stop` (a stop request's waitable), or after
// RescanIntervalMs where there is none; `longestMs` bounds it further (the face's own timers). After the
// first report of a burst it pauses a little, so that the next round takes the whole burst.
void WaitForNextRound(platform::Platform& os, NextRound next, std::intptr_t stop,
                      std::uint32_t longestMs = NextRound::NoLimit);

class Fleet {
public:
    // Each unit is recorded into `store` as `face` ("monitor", "tempravoxctl"); its events go to
    // `onEvent` once the unit has counted them.
    Fleet(platform::Platform& os, history::Store& store, std::string face, NowUs nowUs, EventListener onEvent = {},
          SolutionListener onSolution = {});

    // A rescan when due, then one read of every open unit; what to wait for before the next round.
    NextRound step();
    // Every unit listed since the start, in the order first listed.
    std::vector<UnitSnapshot> units() const;

private:
    void rescan();

    platform::Platform& os_;
    history::Store& store_;
    std::string face_;
    NowUs nowUs_;
    EventListener onEvent_;
    SolutionListener onSolution_;
    std::optional<std::int64_t> lastScanMs_;
    std::intptr_t hotplug_;
    bool timedRescans_ = true;  // the last round's plan: the clock decides the next rescan
    std::vector<std::unique_ptr<UnitWatch>> watches_;  // in the order first listed
};

}  // namespace fleet
