// What the HTTP side and the textfile read of the units: plain values, copied out of the poll loop under
// a mutex, so that a slow scrape never holds a unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fleet/unit_watch.h"
#include "history/history_values.h"
#include "monitor/time_feed.h"

namespace monitor {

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
    std::vector<fleet::UnitSnapshot> units;
    std::map<std::string, std::vector<history::Event>> recentEvents;  // by serial, oldest first
    history::Health store;
    CommandCounters commands;
    std::optional<TimeFeedCounters> timeFeed;  // with --chrony-socket
};

}  // namespace monitor
