// A unit's strings (serial number, manufacturer, product): read from the UTF-16LE buffer the platform
// fills, kept whole, and turned into text for the window or for a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace unit {

// At most 50 code units, as the window reads them (100 bytes).
inline constexpr std::size_t MaxStringUnits = 50;

// The code units of the buffer up to the first 0x0000 or its end, at most MaxStringUnits.
std::u16string UnitString(const std::uint8_t* buffer, std::size_t size);

// As the window shows it: the low byte of each code unit, up to the first code unit whose low byte is 0,
// at most 50 characters. Bytes 128 to 255 are kept as they are (one 8-bit code-page character each).
std::string UnitStringText(const std::u16string& text);

// UTF-8 for a terminal or JSON: an unpaired surrogate becomes U+FFFD.
std::string Utf8(const std::u16string& text);

}  // namespace unit
