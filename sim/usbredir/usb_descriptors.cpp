/*
 * Turns a UnitDescription into the byte tables a USB host reads when it enumerates a HID device.
 * DescribeUnit builds the report descriptor first, because the configuration descriptor has to
 * state its size, and then the device, configuration and string descriptors. Multi-byte values are
 * little-endian, written by put16 or spelled out byte by byte. Nothing is kept between calls, so a
 * changed description needs a new call.
 */
#include "sim/usbredir/usb_descriptors.h"

#include <algorithm>

namespace sim::usb {

namespace {

constexpr std::uint8_t DescriptorDevice = 1;
constexpr std::uint8_t DescriptorConfiguration = 2;
constexpr std::uint8_t DescriptorString = 3;
constexpr std::uint8_t DescriptorInterface = 4;
constexpr std::uint8_t DescriptorEndpoint = 5;
constexpr std::uint8_t DescriptorHid = 0x21;
constexpr std::uint8_t DescriptorReport = 0x22;
constexpr std::uint8_t ClassHid = 3;
constexpr std::uint8_t TransferInterrupt = 3;
constexpr std::size_t MaxStringCodeUnits = 126;  // (255 - 2) / 2
constexpr std::uint16_t UsEnglish = 0x0409;

void put16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// One main item (Input 0x81, Feature 0xB1) of `count` 8-bit fields, led by its Report ID when numbered.
void putReport(std::vector<std::uint8_t>& out, std::uint8_t mainItem, std::uint8_t reportId, std::size_t count)
{
    // A report without fields is not declared at all, not even its ID.
    if (count == 0)
        return;
    if (reportId != 0)
        out.insert(out.end(), {0x85, reportId});
    // The low two bits of a HID item prefix give its data size: 0x95 takes one byte, 0x96 two. A
    // count of 64 becomes 95 40, a count of 300 becomes 96 2C 01.
    if (count <= 0xFF) {
        out.insert(out.end(), {0x95, static_cast<std::uint8_t>(count)});  // Report Count
    } else {
        out.push_back(0x96);
        put16(out, static_cast<std::uint16_t>(count));
    }
    out.insert(out.end(), {0x09, 0x01, mainItem, 0x02});  // Usage, Data Var Abs
}

std::vector<std::uint8_t> ReportDescriptor(const UnitDescription& d)
{
    // The logical maximum takes two bytes because HID reads it as signed: a single 0xFF would mean
    // -1.
    std::vector<std::uint8_t> out = {
        0x06, 0x00, 0xFF,              // Usage Page (vendor)
        0x09, 0x01,                    // Usage
        0xA1, 0x01,                    // Collection (Application)
        0x15, 0x00, 0x26, 0xFF, 0x00,  // Logical Minimum 0, Maximum 255
        0x75, 0x08,                    // Report Size 8
    };
    // The ID is an item of its own, so it must not count as a field. A length of 65 gives 64
    // fields either way: with ID 0 WireLength drops the leading byte, otherwise it is subtracted
    // here.
    putReport(out, 0x81, d.reportId, WireLength(d, d.inputReportLength) - (d.reportId != 0 ? 1 : 0));
    putReport(out, 0xB1, d.reportId, WireLength(d, d.featureReportLength) - (d.reportId != 0 ? 1 : 0));
    out.push_back(0xC0);  // End Collection
    return out;
}

}  // namespace

std::vector<std::uint8_t> StringDescriptor(std::u32string_view text)
{
    std::vector<std::uint8_t> out = {0, DescriptorString};
    std::size_t units = 0;
    for (const char32_t c : text) {
        const std::size_t needed = c > 0xFFFF ? 2 : 1;
        // After 125 units a character that needs 2 would make 127, so the text ends there, at 252
        // bytes.
        if (units + needed > MaxStringCodeUnits)
            break;
        if (c > 0xFFFF) {
            // U+1F600 less 0x10000 is 0xF600: the upper ten bits give D83D, the lower ten DE00.
            put16(out, static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put16(out, static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            put16(out, static_cast<std::uint16_t>(c));
        }
        units += needed;
    }
    // At most 2 + 2 * 126 = 254, so the size fits its byte.
    out[0] = static_cast<std::uint8_t>(out.size());
    return out;
}

UnitDescriptors DescribeUnit(const UnitDescription& d)
{
    UnitDescriptors out;
    out.report = ReportDescriptor(d);
    // Index 0 tells the host that there is no such string.
    const auto index = [](const std::u32string& text, std::uint8_t i) { return text.empty() ? std::uint8_t{0} : i; };

    out.device = {18, DescriptorDevice, 0x00, 0x02, 0, 0, 0, MaxPacketSize};  // USB 2.0, class per interface
    put16(out.device, d.vendorId);
    put16(out.device, d.productId);
    put16(out.device, d.versionNumber);  // bcdDevice: the firmware version
    out.device.insert(out.device.end(), {index(d.manufacturer, ManufacturerIndex), index(d.product, ProductIndex),
                                         index(d.serial, SerialIndex), 1});

    const std::size_t inputPacket = WireLength(d, d.inputReportLength);
    // 34 is the total of the parts appended below, 9 + 9 + 9 + 7, and must change with them.
    out.configuration = {9, DescriptorConfiguration, 34, 0, 1, 1, 0, 0x80, 50};  // bus powered, 100 mA
    out.configuration.insert(out.configuration.end(), {9, DescriptorInterface, 0, 0, 1, ClassHid, 0, 0, 0});
    out.configuration.insert(out.configuration.end(), {9, DescriptorHid, 0x11, 0x01, 0, 1, DescriptorReport});
    put16(out.configuration, static_cast<std::uint16_t>(out.report.size()));
    out.configuration.insert(out.configuration.end(), {7, DescriptorEndpoint, InterruptInEndpoint, TransferInterrupt});
    // A HID interface has its interrupt IN endpoint also when it declares no input report.
    const std::size_t packet = inputPacket == 0 ? MaxPacketSize : std::min<std::size_t>(inputPacket, MaxPacketSize);
    put16(out.configuration, static_cast<std::uint16_t>(packet));
    out.configuration.push_back(InterruptIntervalMs);

    out.strings.resize(SerialIndex + 1);
    out.strings[0] = {4, DescriptorString};
    put16(out.strings[0], UsEnglish);
    out.strings[ManufacturerIndex] = StringDescriptor(d.manufacturer);
    out.strings[ProductIndex] = StringDescriptor(d.product);
    out.strings[SerialIndex] = StringDescriptor(d.serial);
    return out;
}

}  // namespace sim::usb
