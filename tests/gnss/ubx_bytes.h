// UBX bytes for the tests: hex text to bytes, little-endian fields, test names from legends, and real
// navigation payloads from recorded captures.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace gnss_test {

// "B5 62 0A" -> bytes.
inline std::vector<std::uint8_t> Hex(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    std::string digits;
    for (const char c : text) {
        if (c == ' ' || c == '\n')
            continue;
        digits += c;
        if (digits.size() == 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits, nullptr, 16)));
            digits.clear();
        }
    }
    return bytes;
}

// A legend as a test name: letters and digits, the rest '_'.
inline std::string TestName(std::string legend)
{
    for (char& c : legend)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return legend;
}

// Writes `size` little-endian bytes of value at offset.
inline void PutLe(std::vector<std::uint8_t>& payload, std::size_t offset, std::int64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        payload.at(offset + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
}

// NAV-PVT from the NEO-M8N capture (gpsd), payload 92 bytes:
//   iTOW 291018800 | year 2017 (E1 07) month 7 day 19 | hour 8 min 50 sec 0 | valid 0x37
//   tAcc 3 | nano 799899687 (27 80 AD 2F) | fixType 3 flags 03 flags2 0A numSV 14
//   lon 1386081197 (AD EB 9D 52) | lat -349062263 (89 BB 31 EB) | height 25424 | hMSL 28895 (DF 70 00 00)
inline const std::string RealNavPvt =
    "30 98 58 11 E1 07 07 13 08 32 00 37"
    "03 00 00 00 27 80 AD 2F 03 03 0A 0E"
    "AD EB 9D 52 89 BB 31 EB 50 63 00 00"
    "DF 70 00 00 6C 04 00 00 42 06 00 00"
    "F6 FF FF FF E4 FF FF FF 26 00 00 00"
    "1E 00 00 00 AA 05 30 00 E5 00 00 00"
    "68 5F 0D 00 91 00 00 E0 AC 4C 22 00"
    "00 E0 00 E0 00 00 00 80";

// NAV-CLOCK from the ZED-F9R capture (gpsd), payload 20 bytes:
//   iTOW 515666000 | clkB 816376 | clkD 367 (6F 01 00 00) | tAcc 1 | fAcc 355
inline const std::string RealNavClock = "50 70 BC 1E F8 74 0C 00 6F 01 00 00 01 00 00 00 63 01 00 00";

}  // namespace gnss_test
