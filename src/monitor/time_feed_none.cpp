// Windows has no chronyd to feed.
#include "monitor/time_feed.h"

namespace monitor {

bool HasTimeFeed() { return false; }
std::unique_ptr<TimeFeed> MakeTimeFeed(const std::string&) { return nullptr; }

}  // namespace monitor
