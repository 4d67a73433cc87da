/*
 * Turns a firmware version number into text.
 */
#include "protocol/firmware.h"

#include <cstdio>

namespace protocol {

std::string FirmwareText(Firmware firmware)
{
    // Two hex digits and the terminator: minor() never exceeds 0xFF.
    char minor[3];
    std::snprintf(minor, sizeof minor, "%02X", static_cast<unsigned>(firmware.minor()));
    return std::to_string(firmware.major()) + "." + minor;
}

}  // namespace protocol
