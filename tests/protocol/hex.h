// Wire bytes written the way the tables write them: "00 08 06 01".
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace testing_hex {

// Turns hex text separated by spaces into bytes and back, so what Hex writes can be read by Bytes.
inline std::vector<std::uint8_t> Bytes(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    std::istringstream in(hex);
    unsigned value = 0;
    // Reading stops quietly at the first token that is not hex, and "1C7" would keep only C7.
    while (in >> std::hex >> value)
        bytes.push_back(static_cast<std::uint8_t>(value));
    return bytes;
}

inline std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

}  // namespace testing_hex
