// GNSS constellation selection under the interlock rules.
#pragma once

namespace window {
class frmMain;
}

namespace handlers {

using window::frmMain;

void GNSS_GPS_Click(frmMain& form);
void GNSS_SBAS_Click(frmMain& form);
void GNSS_Galileo_Click(frmMain& form);
void GNSS_BeiDou_Click(frmMain& form);
void GNSS_GLONASS_Click(frmMain& form);

}  // namespace handlers
