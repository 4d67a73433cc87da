// SetSystemTime's side of the clock: the range checks Windows makes on a SYSTEMTIME, and the matching
// CLOCK_REALTIME reading.
#pragma once

#include <ctime>
#include <optional>

#include "platform/platform.h"

namespace platform {

// The UTC time of `time` (wDayOfWeek ignored), or nothing when Windows would refuse the record: a year
// outside 1601-30827, a month outside 1-12, a day the month does not have, hour, minute, second or
// milliseconds out of range.
std::optional<timespec> SystemTimeToRealtime(const SYSTEMTIME& time);

}  // namespace platform
