// The host's time service fed from each navigation solution: chronyd's SOCK refclock on Linux
// (time_feed_chrony.cpp over ChronyFeed); a build without one refuses --chrony-socket (time_feed_none.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "unit/navigation.h"

namespace monitor {

class TimeFeed {
public:
    virtual ~TimeFeed() = default;
    // A solution and the host time (UTC, microseconds) its NAV-PVT arrived; never blocks.
    virtual void onSolution(const unit::NavigationSolution& solution, std::int64_t arrivedUs) = 0;
};

bool HasTimeFeed();
std::unique_ptr<TimeFeed> MakeTimeFeed(const std::string& socketPath);

}  // namespace monitor
