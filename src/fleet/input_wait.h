// Sleeping until one of the open units has a report, or a timeout: on Linux poll(2) on the waitables
// the platform hands out (hidraw nodes; the simulated bus's timer in real time). Windows hands out
// none, so the loop never waits here there (input_wait_windows.cpp only sleeps).
#pragma once

#include <cstdint>
#include <vector>

namespace fleet {

// True when input came before the timeout (NextRound::NoLimit: none).
bool WaitForInput(const std::vector<std::intptr_t>& waitables, std::uint32_t timeoutMs);

}  // namespace fleet
