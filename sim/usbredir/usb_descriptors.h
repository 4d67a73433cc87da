// The USB descriptors of a simulated unit, built from its description: a full-speed HID device with one
// vendor-defined interface, one interrupt IN endpoint and the report lengths and strings it declares.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "sim/simulated_unit.h"

namespace sim::usb {

inline constexpr std::uint8_t InterruptInEndpoint = 0x81;
inline constexpr std::uint16_t MaxPacketSize = 64;  // full speed, control and interrupt endpoints
inline constexpr std::uint8_t InterruptIntervalMs = 1;

// String descriptor indexes; 0 is the language list, and a string the unit leaves empty has none.
inline constexpr std::uint8_t ManufacturerIndex = 1;
inline constexpr std::uint8_t ProductIndex = 2;
inline constexpr std::uint8_t SerialIndex = 3;

struct UnitDescriptors {
    std::vector<std::uint8_t> device;
    std::vector<std::uint8_t> configuration;  // with its interface, HID and endpoint descriptors
    std::vector<std::uint8_t> report;
    std::vector<std::vector<std::uint8_t>> strings;  // by index
};

UnitDescriptors DescribeUnit(const UnitDescription& description);

// UTF-16LE, characters above U+FFFF as surrogate pairs; cut to the 126 code units a descriptor holds,
// never between the halves of a pair.
std::vector<std::uint8_t> StringDescriptor(std::u32string_view text);

// How many bytes of a report travel on the bus: a unit that numbers no reports leaves out the 0 that
// leads the report on the host side.
inline std::size_t WireLength(const UnitDescription& description, std::uint16_t reportLength)
{
    return description.reportId == 0 && reportLength > 0 ? reportLength - 1u : reportLength;
}

}  // namespace sim::usb
