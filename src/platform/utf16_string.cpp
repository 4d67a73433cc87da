/*
 * Encodes one code point at a time through put, which alone writes bytes and advances the offset.
 */
#include "platform/utf16_string.h"

namespace platform {

namespace {

bool put(std::uint8_t* out, std::uint32_t lengthBytes, std::uint32_t& at, std::uint16_t unit)
{
    if (at + 2 > lengthBytes)
        return false;
    out[at] = static_cast<std::uint8_t>(unit & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(unit >> 8);
    at += 2;
    return true;
}

}  // namespace

std::uint32_t WriteUtf16String(std::u32string_view text, void* buffer, std::uint32_t lengthBytes)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint32_t at = 0;
    for (char32_t c : text) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;  // not a character: the replacement character stands in
        if (c > 0xFFFF) {
            if (at + 4 > lengthBytes)
                break;
            // U+1F600 gives v = 0xF600, so the units are 0xD83D and 0xDE00.
            const char32_t v = c - 0x10000;
            put(out, lengthBytes, at, static_cast<std::uint16_t>(0xD800 + (v >> 10)));
            put(out, lengthBytes, at, static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF)));
        } else if (!put(out, lengthBytes, at, static_cast<std::uint16_t>(c))) {
            break;
        }
    }
    // Also reached after a break: a pair refused with 2 or 3 bytes left still leaves room for the
    // terminator, whose 2 bytes count in the result.
    put(out, lengthBytes, at, 0);
    return at;
}

}  // namespace platform
