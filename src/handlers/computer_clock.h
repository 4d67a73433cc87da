// Setting the computer's clock from GNSS time: a click on UTC or Label13 arms it, and from then on every
// NAV-PVT with valid, fully resolved date and time sets the system clock (UTC) to the epoch's time.
#pragma once

#include "gnss/nav_records.h"

namespace window {
class frmMain;
}

namespace ui {
class Label;
}

namespace handlers {

// Click on UTC or Label13: arms the clock setting and gives the clicked label its border.
void ArmClockSetting(window::frmMain& form, ui::Label& clicked);
// Removes both borders and hands the PVT's time to SetSystemTime. A record out of range (a second
// rounded up to 1000 ms) is left to the next message. Any other refusal would come back every second,
// with a password prompt each time: the setting is disarmed until the next click, and the user is told
// once why and what to do. The caller has checked that the setting is armed and the time valid.
void SetClockFromPvt(window::frmMain& form, const gnss::NavPvt& pvt);

}  // namespace handlers
