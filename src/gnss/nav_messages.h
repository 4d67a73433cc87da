// Decoding of the navigation messages the window acts on: NAV-PVT, NAV-CLOCK, NAV-SAT.
#pragma once

namespace app {
class frmMain;
}

namespace gnss {

void HandleUbxMessage(app::frmMain& form);

}  // namespace gnss
