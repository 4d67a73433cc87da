// Receiver and output options: dynamic model, FLL mode, reduced output power.
#pragma once

namespace window {
class frmMain;
}

namespace handlers {

using window::frmMain;

void dynmodel_Click(frmMain& form);
void FLL_Click(frmMain& form);
void Out_power_Click(frmMain& form);

}  // namespace handlers
