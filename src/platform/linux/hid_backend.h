// The few hidapi calls the platform makes, behind an interface, so that everything above them (handles,
// report framing, strings, report lengths) runs in tests without a device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct HidDeviceInfo {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t releaseNumber = 0;  // bcdDevice
};

enum class HidString { SerialNumber, Manufacturer, Product };

// What the enumeration knows of an interface without opening its node.
struct HidInterfaceInfo {
    HidDeviceInfo ids;
    std::optional<std::u32string> serialNumber;
};

// One opened device node.
class HidDevice {
public:
    virtual ~HidDevice() = default;
    virtual std::optional<HidDeviceInfo> info() = 0;
    virtual std::optional<std::u32string> string(HidString which) = 0;
    // The raw report descriptor; more than MaxReportDescriptorSize bytes when the device offers more.
    virtual std::optional<std::vector<std::uint8_t>> reportDescriptor() = 0;
    // One input report as hidraw hands it over (no report-ID byte on a device that numbers no reports):
    // its byte count, 0 when none came within timeoutMs, -1 when the device is gone.
    virtual int read(std::uint8_t* data, std::size_t length, int timeoutMs) = 0;
    // A file descriptor that polls readable when read() would not wait; -1 when there is none.
    virtual int inputDescriptor() = 0;
    // data[0] is the report ID; the results count it. -1 on failure.
    virtual int getFeature(std::uint8_t* data, std::size_t length) = 0;
    virtual int sendFeature(const std::uint8_t* data, std::size_t length) = 0;
};

class HidBackend {
public:
    virtual ~HidBackend() = default;
    // Paths of every HID interface present, in enumeration order.
    virtual std::vector<std::string> enumerate() = 0;
    // A file descriptor that polls readable when the next enumerate() may differ from the last, until
    // that enumerate(); -1 when the backend cannot tell.
    virtual int changeDescriptor() { return -1; }
    // Null when the path cannot be opened; errno then says why (EACCES: permission).
    virtual std::unique_ptr<HidDevice> open(const std::string& path) = 0;
    // What the system records for the interface at `path`, read without opening it (so also for a node
    // this user may not open); none when no such interface is present.
    virtual std::optional<HidInterfaceInfo> describe(const std::string& path) = 0;
};

std::unique_ptr<HidBackend> MakeHidapiBackend();

}  // namespace platform
