#include "platform/linux/hidraw_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int ReadHidrawReport(int node, std::uint8_t* data, std::size_t length, int timeoutMs)
{
    if (node < 0)
        return -1;
    pollfd ready{node, POLLIN, 0};
    const int polled = poll(&ready, 1, timeoutMs);
    if (polled == 0 || (polled < 0 && errno == EINTR))
        return 0;
    // A queued report is taken before a hang-up is believed; the next read reports the loss.
    if (polled < 0 || !(ready.revents & POLLIN))
        return -1;
    const ssize_t got = read(node, data, length);
    if (got < 0)
        return errno == EAGAIN || errno == EINTR ? 0 : -1;
    return got == 0 ? -1 : static_cast<int>(got);
}

}  // namespace platform
