// The receiver's constellations as command 7 and the configuration report carry them, and the
// combinations a unit may be given.
#pragma once

#include <cstdint>

namespace protocol {

// Constellation mask bits (command 7, configuration report byte 11).
inline constexpr std::uint8_t GnssMaskGps = 0x01;
inline constexpr std::uint8_t GnssMaskSbas = 0x02;
inline constexpr std::uint8_t GnssMaskGalileo = 0x04;
inline constexpr std::uint8_t GnssMaskBeiDou = 0x08;
inline constexpr std::uint8_t GnssMaskGlonass = 0x40;
inline constexpr std::uint8_t GnssMaskGroup = GnssMaskGps | GnssMaskSbas | GnssMaskGalileo;
inline constexpr std::uint8_t GnssMaskAll = GnssMaskGroup | GnssMaskBeiDou | GnssMaskGlonass;
// What a factory reset selects.
inline constexpr std::uint8_t GnssMaskDefault = GnssMaskGps | GnssMaskSbas | GnssMaskGalileo | GnssMaskGlonass;

// The selections the window's interlocks can reach: BeiDou and GLONASS exclude each other while any of
// GPS, SBAS and Galileo is in use, and together they exclude all three. No unknown bit.
inline bool ConstellationsAllowed(std::uint8_t mask)
{
    if ((mask & ~GnssMaskAll) != 0)
        return false;
    const bool pair = (mask & GnssMaskBeiDou) != 0 && (mask & GnssMaskGlonass) != 0;
    return !pair || (mask & GnssMaskGroup) == 0;
}

}  // namespace protocol
