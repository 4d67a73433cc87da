// GNSS constellation selection under the interlock rules.
#pragma once

namespace window {
class frmMain;
}

namespace protocol {

void GNSS_GPS_Click(window::frmMain& form);
void GNSS_SBAS_Click(window::frmMain& form);
void GNSS_Galileo_Click(window::frmMain& form);
void GNSS_BeiDou_Click(window::frmMain& form);
void GNSS_GLONASS_Click(window::frmMain& form);

}  // namespace protocol
