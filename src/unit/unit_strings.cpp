/*
 * Decodes the little-endian bytes of a unit's string into UTF-16 code units and turns those into
 * text in two ways: UnitStringText cuts each unit to its low byte, while Utf8 joins surrogate
 * pairs and encodes whole characters.
 */
#include "unit/unit_strings.h"

namespace unit {

namespace {

void putUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::u16string UnitString(const std::uint8_t* buffer, std::size_t size)
{
    std::u16string text;
    // `offset + 1 < size` keeps both bytes inside the buffer: an odd last byte is ignored, and a
    // size of 0 or 1 gives an empty string.
    for (std::size_t offset = 0; offset + 1 < size && text.size() < MaxStringUnits; offset += 2) {
        const auto u = static_cast<char16_t>(buffer[offset] | buffer[offset + 1] << 8);
        if (u == 0)
            break;
        text += u;
    }
    return text;
}

std::string UnitStringText(const std::u16string& text)
{
    std::string shown;
    for (const char16_t u : text) {
        // A unit such as 0x0100 ends the text too, although it is not zero itself.
        if ((u & 0xFF) == 0 || shown.size() == MaxStringUnits)
            break;
        shown += static_cast<char>(u & 0xFF);
    }
    return shown;
}

std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (isHigh(u) && i + 1 < text.size() && isLow(text[i + 1])) {
            // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra ++i skips the low
            // half, which would otherwise come out as U+FFFD.
            putUtf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00));
            ++i;
        } else if (isHigh(u) || isLow(u)) {
            putUtf8(out, 0xFFFD);
        } else {
            putUtf8(out, u);
        }
    }
    return out;
}

}  // namespace unit
