#include "platform/linux/system_time.h"

#include <chrono>

namespace platform {

std::optional<timespec> SystemTimeToRealtime(const SYSTEMTIME& time)
{
    using namespace std::chrono;
    // month and day keep only a byte of what they are given, so they are bounded before being built.
    if (time.wYear < 1601 || time.wYear > 30827 || time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1
        || time.wDay > 31 || time.wHour >= 24 || time.wMinute >= 60 || time.wSecond >= 60
        || time.wMilliseconds >= 1000)
        return std::nullopt;
    const year_month_day date{year{time.wYear}, month{time.wMonth}, day{time.wDay}};
    if (!date.ok())  // a day the month does not have in that year
        return std::nullopt;
    const seconds sinceEpoch = sys_days{date}.time_since_epoch() + hours{time.wHour} + minutes{time.wMinute}
                               + seconds{time.wSecond};
    timespec result{};
    result.tv_sec = static_cast<std::time_t>(sinceEpoch.count());
    result.tv_nsec = static_cast<long>(time.wMilliseconds) * 1'000'000;
    return result;
}

}  // namespace platform
