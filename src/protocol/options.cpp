#include "protocol/options.h"

#include "app/main_window.h"

namespace protocol {

void dynmodel_Click(app::frmMain&) {}

void FLL_Click(app::frmMain&) {}

void Out_power_Click(app::frmMain&) {}

}  // namespace protocol
