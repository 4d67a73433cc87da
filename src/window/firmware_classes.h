// What a unit's firmware has, from its version number (major in the high byte, minor in the low byte;
// minors compare as numbers although they are shown in hexadecimal).
#pragma once

#include "window/app_state.h"

namespace window {

// Majors above 1 are refused: nothing is ever sent to them.
inline bool IsUnsupportedFirmware(const AppState& state) { return state.FirmwareMajor > 1; }

// Up to 1.04 the frequency travels in whole hertz (command 4), otherwise with a 32-bit fraction.
inline bool TakesWholeHertzOnly(const AppState& state) { return state.FirmwareMajor == 1 && state.FirmwareMinor <= 4; }

// FLL mode and reduced output power came with 1.06.
inline bool HasOutputOptions(const AppState& state) { return state.FirmwareMajor == 1 && state.FirmwareMinor >= 6; }

// Constellations, dynamic model and antenna current came with 1.07.
inline bool HasReceiverSettings(const AppState& state) { return state.FirmwareMajor == 1 && state.FirmwareMinor >= 7; }

}  // namespace window
