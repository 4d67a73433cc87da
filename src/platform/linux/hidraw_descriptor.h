// The report descriptor of a hidraw node, which hidapi 0.13 does not hand out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::string_view HidrawSysfsDir = "/sys/class/hidraw";

// "/dev/hidraw3" -> "<sysfsDir>/hidraw3/device/report_descriptor"; empty for a path that names no
// hidraw node.
std::string SysfsReportDescriptorPath(std::string_view devicePath, std::string_view sysfsDir = HidrawSysfsDir);

// From sysfs, else through the HIDIOCGRDESC ioctl on the node. At most MaxReportDescriptorSize + 1
// bytes are read, so an oversized descriptor shows as one.
std::optional<std::vector<std::uint8_t>> ReadHidrawReportDescriptor(const std::string& devicePath,
                                                                    std::string_view sysfsDir = HidrawSysfsDir);

}  // namespace platform
