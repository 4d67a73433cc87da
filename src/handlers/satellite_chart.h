// The satellite signal chart inside PicSat: one bar per satellite used in the navigation solution,
// 60 dBHz for the picture box's full outer height, grid lines every 10 dBHz and a coloured average bar.
#pragma once

#include <cstdint>
#include <string>

#include "gnss/nav_records.h"
#include "ui/controls.h"

namespace window {
class frmMain;
}

namespace handlers {

inline constexpr int SatelliteBarCount = 32;
inline constexpr int GridLineCount = 5;  // 10 to 50 dBHz
inline constexpr ui::Color SatelliteBarColor{64, 64, 64};
inline constexpr ui::Color GridLineColor{176, 176, 176};

// Start-up: Sat(1..31), then CNoLine(i) and CNoLbl(i) for i = 1..4, as copies of element 0.
void CreateSatelliteChartElements(window::frmMain& form);
// Once at start-up, after Sat(1..31), CNoLine(1..4) and CNoLbl(1..4) exist.
void LayOutSatelliteChart(window::frmMain& form);
// From one NAV-SAT: a bar for each satellite above the horizon that is used and heard (at most 32),
// then the average bar. Yields after every block and once after emptying the unused bars.
void UpdateSatelliteChart(window::frmMain& form, const gnss::NavSat& sat);
// Empties the 32 bars; the average bar and the counters stay.
void ClearSatelliteBars(window::frmMain& form);

// What the chart shows, in words: "9 satellites used, average 39 dB-Hz".
std::string SatelliteChartSummary(int satellitesUsed, int averageCno);

// Red through yellow to green as the mean C/N0 runs from 10 to 45 dBHz.
ui::Color AverageBarColor(std::int16_t averageCno);

}  // namespace handlers
