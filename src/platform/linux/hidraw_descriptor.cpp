/*
 * Fetches the report descriptor for a /dev/hidrawN path, preferring the sysfs file and falling
 * back to ioctls on the node itself. SysfsReportDescriptorPath turns the device path into a sysfs
 * path, or into an empty string that sends ReadHidrawReportDescriptor straight to the ioctls. Both
 * readers hold their file descriptor in a scope guard, so their early returns close it too.
 */
#include "platform/linux/hidraw_descriptor.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/report_descriptor.h"

namespace platform {

namespace {

constexpr std::string_view DevicePrefix = "/dev/";
constexpr std::string_view NodePrefix = "hidraw";

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::optional<std::vector<std::uint8_t>> ReadFromSysfs(const std::string& path)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(MaxReportDescriptorSize + 1);
    std::size_t filled = 0;
    // One read may deliver less than asked for, so bytes are gathered until end of file or a full
    // buffer. An empty file yields an empty vector, which counts as a result and does not lead on
    // to the ioctls.
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

std::optional<std::vector<std::uint8_t>> ReadThroughIoctl(const std::string& devicePath)
{
    FileDescriptor node(::open(devicePath.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (node.get() < 0)
        return std::nullopt;
    int size = 0;
    // The upper bound keeps the copy at the end inside descriptor.value, which holds
    // HID_MAX_DESCRIPTOR_SIZE bytes.
    if (::ioctl(node.get(), HIDIOCGRDESCSIZE, &size) < 0 || size < 0 || size > HID_MAX_DESCRIPTOR_SIZE)
        return std::nullopt;
    hidraw_report_descriptor descriptor{};
    // The kernel reads this field to learn how many bytes to copy, so it is set before the call.
    descriptor.size = static_cast<std::uint32_t>(size);
    if (::ioctl(node.get(), HIDIOCGRDESC, &descriptor) < 0)
        return std::nullopt;
    return std::vector<std::uint8_t>(descriptor.value, descriptor.value + descriptor.size);
}

}  // namespace

std::string SysfsReportDescriptorPath(std::string_view devicePath, std::string_view sysfsDir)
{
    if (!devicePath.starts_with(DevicePrefix))
        return {};
    const std::string_view node = devicePath.substr(DevicePrefix.size());
    // substr throws when its start lies past the end, hence the clamp: "/dev/sg" leaves the node
    // "sg", whose number comes out empty and is refused below.
    const std::string_view number = node.substr(std::min(node.size(), NodePrefix.size()));
    if (!node.starts_with(NodePrefix) || number.empty()
        || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    std::string path(sysfsDir);
    path += '/';
    path += node;
    path += "/device/report_descriptor";
    return path;
}

std::optional<std::vector<std::uint8_t>> ReadHidrawReportDescriptor(const std::string& devicePath,
                                                                    std::string_view sysfsDir)
{
    const std::string sysfsPath = SysfsReportDescriptorPath(devicePath, sysfsDir);
    if (!sysfsPath.empty()) {
        if (auto bytes = ReadFromSysfs(sysfsPath))
            return bytes;
    }
    return ReadThroughIoctl(devicePath);
}

}  // namespace platform
