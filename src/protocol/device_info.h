// Identification and configuration read-back, run each time a unit has been looked for.
#pragma once

namespace window {
class frmMain;
}

namespace protocol {

void ReadDeviceInfo(window::frmMain& form);

}  // namespace protocol
