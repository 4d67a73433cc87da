/*
 * Gives the chart's three functions empty bodies, so calling them draws nothing.
 */
#include "gnss/satellite_chart.h"

#include "app/main_window.h"

namespace gnss {

void LayOutSatelliteChart(app::frmMain&) {}

void UpdateSatelliteChart(app::frmMain&) {}

void ClearSatelliteBars(app::frmMain&) {}

}  // namespace gnss
