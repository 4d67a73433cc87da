// The host's time service fed from each navigation solution: chronyd's SOCK refclock on Linux
// (time_feed_chrony.cpp over ChronyFeed); a build without one refuses --chrony-socket (time_feed_none.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "unit/navigation.h"

namespace monitor {

struct TimeFeedCounters {
    std::uint64_t sent = 0;
    std::uint64_t unusable = 0;  // solutions that gave no sample: no fix, no valid UTC, a leap second
    std::uint64_t dropped = 0;   // samples not delivered: the time service not listening, or its queue full
};

class TimeFeed {
public:
    virtual ~TimeFeed() = default;
    // A solution and the host time (UTC, microseconds) its NAV-PVT arrived; never blocks.
    virtual void onSolution(const unit::NavigationSolution& solution, std::int64_t arrivedUs) = 0;
    virtual TimeFeedCounters counters() const = 0;
};

bool HasTimeFeed();
std::unique_ptr<TimeFeed> MakeTimeFeed(const std::string& socketPath);

}  // namespace monitor
