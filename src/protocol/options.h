// Receiver and output options: dynamic model, FLL mode, reduced output power.
#pragma once

namespace app {
class frmMain;
}

namespace protocol {

void dynmodel_Click(app::frmMain& form);
void FLL_Click(app::frmMain& form);
void Out_power_Click(app::frmMain& form);

}  // namespace protocol
