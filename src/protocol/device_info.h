// Identification and configuration read-back, run each time a unit has been looked for.
#pragma once

namespace app {
class frmMain;
}

namespace protocol {

void ReadDeviceInfo(app::frmMain& form);

}  // namespace protocol
