// Acting on the navigation messages: NAV-PVT sets the clock (when armed), the position and the UTC
// captions; NAV-CLOCK stores the clock drift; NAV-SAT redraws the satellite chart.
#pragma once

#include <functional>
#include <string>

#include "gnss/nav_records.h"

namespace window {
class frmMain;
}

namespace gnss {

// Called by ParseUbxByte for every frame that passes its checksum; reads UbxClass, UbxId and the
// payload (UbxPayloadLength bytes). A message too short for the fields the window reads is ignored.
void HandleUbxMessage(window::frmMain& form);

// " " + latitude + ", " + longitude + ", " + height: six decimals, whole metres.
std::string PositionText(double latitude, double longitude, double altitudeMetres, char decimalSeparator);
// " 2000.04.02 09:05:07".
std::string UtcText(const NavPvt& pvt);


}  // namespace gnss
