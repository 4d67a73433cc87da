// Receiver and output options: dynamic model, FLL mode, reduced output power.
#pragma once

namespace window {
class frmMain;
}

namespace protocol {

void dynmodel_Click(window::frmMain& form);
void FLL_Click(window::frmMain& form);
void Out_power_Click(window::frmMain& form);

}  // namespace protocol
