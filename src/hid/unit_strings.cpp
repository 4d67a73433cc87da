/*
 * Reads the raw bytes of a unit string two at a time, either into narrow text for display or into
 * whole code units for exact comparison.
 */
#include "hid/unit_strings.h"

namespace hid {

std::string UnitStringText(const std::uint8_t* buffer, std::size_t size)
{
    constexpr std::size_t MaxCharacters = 50;
    std::string text;
    for (std::size_t offset = 0; offset < size && text.size() < MaxCharacters && buffer[offset] != 0; offset += 2)
        text += static_cast<char>(buffer[offset]);
    return text;
}

std::u16string UnitStringUnits(const std::uint8_t* buffer, std::size_t size)
{
    std::u16string units;
    // An odd last byte is never read: with 201 bytes the last pair is 198 and 199.
    for (std::size_t offset = 0; offset + 1 < size; offset += 2) {
        const auto unit = static_cast<char16_t>(buffer[offset] | buffer[offset + 1] << 8);
        if (unit == 0)
            break;
        units += unit;
    }
    return units;
}

}  // namespace hid
