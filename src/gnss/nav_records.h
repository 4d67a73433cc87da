// The three navigation messages the program acts on, as records named after the wire messages, with
// the fields it reads named as the UBX protocol names them. Each decoder refuses a payload too short for
// the fields it reads.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "gnss/ubx_fields.h"

namespace gnss {

inline constexpr std::uint8_t UbxClassNav = 0x01;
inline constexpr std::uint8_t NavPvtId = 0x07;
inline constexpr std::uint8_t NavClockId = 0x22;
inline constexpr std::uint8_t NavSatId = 0x35;

// NAV-PVT valid bits: date and time are used only when all three are set.
inline constexpr std::uint8_t NavPvtValidDate = 0x01;
inline constexpr std::uint8_t NavPvtValidTime = 0x02;
inline constexpr std::uint8_t NavPvtFullyResolved = 0x04;
inline constexpr std::uint8_t NavPvtValidUtc = NavPvtValidDate | NavPvtValidTime | NavPvtFullyResolved;

// NAV-SAT flags bit: the satellite is used in the navigation solution.
inline constexpr std::uint8_t NavSatSvUsed = 0x08;

// NAV-PVT fixType.
inline constexpr std::uint8_t NavPvtNoFix = 0;
inline constexpr std::uint8_t NavPvtDeadReckoning = 1;
inline constexpr std::uint8_t NavPvtFix2D = 2;
inline constexpr std::uint8_t NavPvtFix3D = 3;
inline constexpr std::uint8_t NavPvtGnssDeadReckoning = 4;
inline constexpr std::uint8_t NavPvtTimeOnly = 5;
// NAV-PVT flags bit: a valid fix, within the receiver's limits.
inline constexpr std::uint8_t NavPvtGnssFixOk = 0x01;

struct NavPvt {
    std::uint32_t iTOW = 0;  // ms, GPS time of week of the navigation epoch
    std::uint16_t year = 0;  // UTC
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t min = 0;
    std::uint8_t sec = 0;
    std::uint8_t valid = 0;  // NavPvtValid* bits
    std::int32_t nano = 0;   // ns, fraction of the second, may be negative
    std::uint8_t fixType = 0;  // NavPvtNoFix .. NavPvtTimeOnly
    std::uint8_t flags = 0;    // NavPvtGnssFixOk
    std::uint8_t numSV = 0;    // satellites used in the solution
    std::int32_t lon = 0;    // 1e-7 degree
    std::int32_t lat = 0;    // 1e-7 degree
    std::int32_t hMSL = 0;   // mm above mean sea level

    bool utcValid() const { return (valid & NavPvtValidUtc) == NavPvtValidUtc; }
    bool gnssFixOk() const { return (flags & NavPvtGnssFixOk) != 0; }
};

struct NavClock {
    std::uint32_t iTOW = 0;  // ms
    std::int32_t clkB = 0;   // ns, receiver clock bias
    std::int32_t clkD = 0;   // ns/s, receiver clock drift
};

struct NavSatBlock {
    std::uint8_t gnssId = 0;
    std::uint8_t svId = 0;
    std::uint8_t cno = 0;    // dBHz
    std::int8_t elev = 0;    // degree, negative below the horizon
    std::uint8_t flags = 0;  // low byte of the X4 flags: NavSatSvUsed

    bool svUsed() const { return (flags & NavSatSvUsed) != 0; }
};

struct NavSat {
    std::uint32_t iTOW = 0;  // ms
    std::uint8_t numSvs = 0;
    std::array<NavSatBlock, 255> blocks{};  // the first numSvs are filled
};

std::optional<NavPvt> DecodeNavPvt(Payload payload);
std::optional<NavClock> DecodeNavClock(Payload payload);
// Refuses a payload that cannot hold its numSvs blocks (8 + 12 * numSvs bytes).
std::optional<NavSat> DecodeNavSat(Payload payload);

// The longest payload of a message the window acts on: NAV-SAT with 255 satellites.
inline constexpr std::size_t NavSatMaxPayloadLength = 8 + 12 * 255;

}  // namespace gnss
