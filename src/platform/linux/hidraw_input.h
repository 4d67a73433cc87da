// Input reports straight from a device's hidraw node: hidapi keeps the descriptor of the node it opens
// to itself, and the event loop needs one to wait on, so the platform finds it among the process's
// descriptors and reads from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Waits up to timeoutMs (0: not at all) for a report: its byte count, 0 when none came, -1 when the
// device is gone (the node hangs up once unplugged).
int ReadHidrawReport(int node, std::uint8_t* data, std::size_t length, int timeoutMs);

// The process's open file descriptors, ascending.
std::vector<int> OpenDescriptors();
// The descriptor on the device at `path` that is open now but was not in `before`; -1 when there is
// none, or more than one.
int DescriptorAddedOn(const std::vector<int>& before, const std::string& path);

}  // namespace platform
