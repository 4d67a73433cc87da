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

}  // namespace hid
