// GNSS constellation selection under the interlock rules.
#pragma once

namespace app {
class frmMain;
}

namespace protocol {

void GNSS_GPS_Click(app::frmMain& form);
void GNSS_SBAS_Click(app::frmMain& form);
void GNSS_Galileo_Click(app::frmMain& form);
void GNSS_BeiDou_Click(app::frmMain& form);
void GNSS_GLONASS_Click(app::frmMain& form);

}  // namespace protocol
