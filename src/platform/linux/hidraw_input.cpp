/*
 * Reads input reports from a hidraw node and finds out which of the process's descriptors belongs
 * to that node. A caller takes OpenDescriptors before a device is opened and hands that list to
 * DescriptorAddedOn afterwards; the single new descriptor on the same node is then the one to give
 * to ReadHidrawReport.
 */
#include "platform/linux/hidraw_input.h"

#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace platform {

int ReadHidrawReport(int node, std::uint8_t* data, std::size_t length, int timeoutMs)
{
    if (node < 0)
        return -1;
    pollfd ready{node, POLLIN, 0};
    const int polled = poll(&ready, 1, timeoutMs);
    // A signal counts as "no report", so the call can return before timeoutMs has passed.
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

std::vector<int> OpenDescriptors()
{
    std::vector<int> descriptors;
    DIR* listing = opendir("/proc/self/fd");
    if (listing == nullptr)
        return descriptors;
    // The directory stream's own descriptor shows up in the listing but is gone after closedir.
    const int own = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && fd != own)
            descriptors.push_back(static_cast<int>(fd));
    }
    closedir(listing);
    // DescriptorAddedOn runs binary_search over such a list, which needs ascending order.
    std::sort(descriptors.begin(), descriptors.end());
    return descriptors;
}

int DescriptorAddedOn(const std::vector<int>& before, const std::string& path)
{
    struct stat node {};
    if (stat(path.c_str(), &node) != 0)
        return -1;
    int found = -1;
    for (const int fd : OpenDescriptors()) {
        struct stat open {};
        // Device and inode numbers identify the node, whatever path it was opened by.
        if (std::binary_search(before.begin(), before.end(), fd) || fstat(fd, &open) != 0
            || open.st_dev != node.st_dev || open.st_ino != node.st_ino)
            continue;
        if (found >= 0)
            return -1;  // which one is it?
        found = fd;
    }
    return found;
}

}  // namespace platform
