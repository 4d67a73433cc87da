#include "gnss/computer_clock.h"

#include "app/main_window.h"

namespace gnss {

void ArmClockSetting(app::frmMain&, ui::Label&) {}

void SetClockFromPvt(app::frmMain&) {}

}  // namespace gnss
