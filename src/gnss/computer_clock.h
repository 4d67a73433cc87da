// Setting the computer's clock from GNSS time.
#pragma once

namespace app {
class frmMain;
}

namespace ui {
class Label;
}

namespace gnss {

// Click on UTC or Label13: arms the clock setting and gives the clicked label its border.
void ArmClockSetting(app::frmMain& form, ui::Label& clicked);
// From the NAV-PVT in UbxPayload, while armed and its time is valid and fully resolved.
void SetClockFromPvt(app::frmMain& form);

}  // namespace gnss
