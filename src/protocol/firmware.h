// What a unit's firmware has, from its version number (bcdDevice: major in the high byte, minor in the
// low byte; minors compare as numbers although they are shown in hexadecimal).
#pragma once

#include <cstdint>
#include <string>

namespace protocol {

struct Firmware {
    std::uint16_t versionNumber = 0;

    int major() const { return versionNumber >> 8; }
    int minor() const { return versionNumber & 0xFF; }
};

// The major in decimal, the minor as two upper-case hex digits: "1.07", "1.0A".
std::string FirmwareText(Firmware firmware);

// Majors above 1 are refused: nothing is ever sent to them.
inline bool IsUnsupportedFirmware(Firmware f) { return f.major() > 1; }

// Up to 1.04 the frequency travels in whole hertz (command 4), otherwise with a 32-bit fraction.
inline bool TakesWholeHertzOnly(Firmware f) { return f.major() == 1 && f.minor() <= 4; }

// FLL mode and reduced output power came with 1.06.
inline bool HasOutputOptions(Firmware f) { return f.major() == 1 && f.minor() >= 6; }

// Constellations, dynamic model and antenna current came with 1.07.
inline bool HasReceiverSettings(Firmware f) { return f.major() == 1 && f.minor() >= 7; }

}  // namespace protocol
