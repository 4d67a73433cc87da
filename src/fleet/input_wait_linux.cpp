/*
 * Blocks in poll(2) over a descriptor list rebuilt on each call.
 */
#include <poll.h>

#include "fleet/fleet.h"
#include "fleet/input_wait.h"

namespace fleet {

bool WaitForInput(const std::vector<std::intptr_t>& waitables, std::uint32_t timeoutMs)
{
    std::vector<pollfd> descriptors;
    for (const std::intptr_t waitable : waitables)
        descriptors.push_back({static_cast<int>(waitable), POLLIN, 0});
    const int timeout = timeoutMs == NextRound::NoLimit ? -1 : static_cast<int>(timeoutMs);
    // A hang-up or error on a descriptor also gives true; a timeout or interrupting signal gives
    // false.
    return poll(descriptors.data(), descriptors.size(), timeout) > 0;
}

}  // namespace fleet
