// What the HTTP side and the textfile read of the units: plain values, copied out of the poll loop under
// a mutex, so that a slow scrape never holds a unit.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "exposition/unit_families.h"
#include "monitor/recording.h"

namespace monitor {

struct UnitSnapshot {
    exposition::UnitReading reading;  // reading.up: open, configuration read
    bool attached = false;             // in the last listing
    bool locked = false;               // antenna fine, GPS signal and a valid fix
    std::uint64_t lockLosses = 0;      // since the monitor started
    std::optional<std::int64_t> lastLockChangeMs;  // host UTC; nothing before the first change
    std::uint64_t navigationRestarts = 0;          // times its messages were switched on again
    std::map<std::string, std::uint64_t> events;   // by kind
    RecordingHealth recording;
};

struct CommandCounters {
    std::uint64_t succeeded = 0;
    std::uint64_t failed = 0;  // could not start, or ended with a status other than 0 or by a signal
    std::uint64_t timedOut = 0;
    std::uint64_t dropped = 0;  // the queue was full
};

// The web console's "last events" of a unit: this many, newest last.
inline constexpr std::size_t RecentEventsPerUnit = 5;

struct Snapshot {
    std::int64_t takenMs = 0;  // host UTC
    std::vector<UnitSnapshot> units;
    std::map<std::string, std::vector<UnitEvent>> recentEvents;  // by serial, oldest first
    RecordingHealth store;
    CommandCounters commands;
};

}  // namespace monitor
