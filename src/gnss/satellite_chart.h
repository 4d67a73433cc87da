// The satellite signal chart inside PicSat.
#pragma once

namespace app {
class frmMain;
}

namespace gnss {

void LayOutSatelliteChart(app::frmMain& form);
void UpdateSatelliteChart(app::frmMain& form);
void ClearSatelliteBars(app::frmMain& form);

}  // namespace gnss
