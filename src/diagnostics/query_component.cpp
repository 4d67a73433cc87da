/*
 * Prepares text for a URL query in two steps whose order matters: Latin-1 is first turned into
 * UTF-8, then its bytes are percent-encoded. Text that is UTF-8 already must skip the first step,
 * or its non-ASCII bytes would be converted twice.
 */
#include "diagnostics/query_component.h"

#include <cstdint>

namespace diagnostics {

namespace {

// Explicit ranges keep the result independent of the locale, unlike isalnum.
bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

std::string PercentEncode(std::string_view utf8)
{
    static constexpr char HexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(utf8.size());
    for (const char character : utf8) {
        // Without the unsigned type, a byte above 0x7F could give a negative index below.
        const auto byte = static_cast<unsigned char>(character);
        if (IsUnreserved(byte)) {
            encoded += character;
            continue;
        }
        encoded += '%';
        encoded += HexDigits[byte >> 4];
        encoded += HexDigits[byte & 0x0F];
    }
    return encoded;
}

std::string Latin1ToUtf8(std::string_view latin1)
{
    std::string utf8;
    utf8.reserve(latin1.size());
    for (const char character : latin1) {
        const auto codePoint = static_cast<std::uint8_t>(character);
        if (codePoint < 0x80) {
            utf8 += character;
            continue;
        }
        // Two bytes: 110xxxxx 10xxxxxx.
        utf8 += static_cast<char>(0xC0 | (codePoint >> 6));
        // For 0xE9 the two bytes are C3 and A9.
        utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return utf8;
}

}  // namespace diagnostics
