// Which controls can be used, by connection state and firmware version.
#pragma once

namespace window {

class frmMain;

void SetControlsEnabled(frmMain& form, bool enabled);

}  // namespace window
