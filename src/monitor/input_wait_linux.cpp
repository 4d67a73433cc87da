/*
 * Waits in poll until a descriptor has input, an error or a hang-up; a timeout and a failure, a
 * signal's EINTR included, both give false.
 */
#include <poll.h>

#include "monitor/input_wait.h"

namespace monitor {

bool WaitForInput(const std::vector<std::intptr_t>& waitables, std::uint32_t timeoutMs)
{
    std::vector<pollfd> descriptors;
    for (const std::intptr_t waitable : waitables)
        descriptors.push_back({static_cast<int>(waitable), POLLIN, 0});
    return poll(descriptors.data(), descriptors.size(), static_cast<int>(timeoutMs)) > 0;
}

}  // namespace monitor
