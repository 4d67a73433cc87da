// A unit's strings (serial number, manufacturer, product) as the window shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hid {

// The low byte of each UTF-16LE code unit, up to the first code unit whose low byte is 0 or the end of
// the buffer, at most 50 characters. Bytes 128 to 255 are kept as they are (one 8-bit code-page
// character each).
std::string UnitStringText(const std::uint8_t* buffer, std::size_t size);
// The whole UTF-16LE string: every code unit up to the first 0x0000 or the end of the buffer. Two units
// whose texts read the same may still differ here.
std::u16string UnitStringUnits(const std::uint8_t* buffer, std::size_t size);

}  // namespace hid
