// Which controls can be used, by connection state and firmware version.
#pragma once

namespace app {

class frmMain;

void SetControlsEnabled(frmMain& form, bool enabled);

}  // namespace app
