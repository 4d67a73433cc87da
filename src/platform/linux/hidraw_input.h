// One input report from a hidraw node opened non-blocking, as the event loop also waits on it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Waits up to timeoutMs (0: not at all) for a report: its byte count, 0 when none came, -1 when the
// device is gone (the node hangs up once unplugged).
int ReadHidrawReport(int node, std::uint8_t* data, std::size_t length, int timeoutMs);

}  // namespace platform
