// Identification and configuration read-back into the controls, run each time a unit has been looked
// for.
#pragma once

namespace window {
class frmMain;
}

namespace handlers {

void ReadDeviceInfo(window::frmMain& form);

}  // namespace handlers
