// A clock for platform tests that reaches neither a bus nor the machine's clock: its bus address names
// no socket, and its direct setter only records what it is given and answers `result`.
#pragma once

#include <cerrno>
#include <ctime>
#include <vector>

#include "platform/linux/system_clock.h"

namespace platform::fake {

inline SystemClock RecordingClock(std::vector<timespec>& settings, int result = EPERM)
{
    return SystemClock("unix:path=/nonexistent/tempravox-test-bus", [&settings, result](const timespec& t) {
        settings.push_back(t);
        return result;
    });
}

}  // namespace platform::fake
