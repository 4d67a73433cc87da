// What the stability window makes of an analysis, as plain values: the statistics it offers, the
// log-log scale, the plot's columns (an error bar per tau with a tick at the value), the axes' ticks and
// the line that says what was analysed.
#pragma once

#include <string>
#include <vector>

#include "history/receiver_clock.h"
#include "stability/analysis.h"
#include "ui/controls.h"
#include "ui/plot.h"

namespace history_window {

// The Statistic list, in its order: overlapping ADEV first.
inline constexpr stability::Statistic StabilityChoices[] = {stability::Statistic::Oadev, stability::Statistic::Mdev,
                                                            stability::Statistic::Tdev, stability::Statistic::Hdev};

// One analysed stretch on the plot, in its colour.
struct StabilitySeries {
    history::ClockAnalysis clock;
    ui::Color color;
};
inline constexpr ui::Color FirstSeriesColor{0, 0, 170};
inline constexpr ui::Color SecondSeriesColor{200, 60, 0};

// Whole decades around every row's value and bounds (x: tau, y: the statistic), as log10, a mark near
// a decade's line in the next; a decade at least each way.
struct LogScale {
    double tauMin = 0, tauMax = 1;
    double valueMin = -10, valueMax = -9;
};
LogScale ScaleOf(const std::vector<StabilitySeries>& series);

// The pixel column of `tau` across `columns` columns, leaving room at both edges for a whole mark of
// either series.
int TauColumn(const LogScale& scale, double tau, int columns);

// The plot's columns in log10 of the value: each row a bar from its lower to its upper bound (its value
// alone where it has none) with a tick two columns each side at the value; the second series a few
// columns to the right of the first, so marks at one tau stand side by side.
inline constexpr int TickColumns = 3;
inline constexpr int SeriesOffsetColumns = 2 * TickColumns + 2;
struct StabilityMarks {
    std::vector<ui::PlotColumn> columns;
    std::vector<ui::Color> colors;  // a column's series
};
StabilityMarks StabilityColumns(const std::vector<StabilitySeries>& series, const LogScale& scale, int columns);

// A tick a decade: its place (pixel column, or log10 of the value) and its text ("100 s", "1e-10").
struct LogTick {
    double at = 0;
    std::string text;
    friend bool operator==(const LogTick&, const LogTick&) = default;
};
std::vector<LogTick> TauTicks(const LogScale& scale, int columns);
std::vector<LogTick> ValueTicks(const LogScale& scale, stability::Statistic statistic);

// The value's caption: "Overlapping ADEV", "TDEV (s)".
std::string StatisticCaption(stability::Statistic statistic);

// That this is the receiver's estimate of its own clock and not the output, then for each series which
// stretch was analysed, how many clock steps were taken out and how many stretches were left out.
std::string SourceText(const std::vector<StabilitySeries>& series);

// One series as `tempravoxctl stability --csv` writes it; before and after an event the same rows with
// a first column "stretch" saying which ("before", "after").
std::string StabilityCsv(const std::vector<StabilitySeries>& series);

}  // namespace history_window
