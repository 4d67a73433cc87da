// What the History window makes of the store, as plain values: the spans it offers, a column's state
// in the band, a plot's scale, the event list's rows and the texts of times and durations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/history_values.h"
#include "ui/controls.h"
#include "ui/plot.h"

namespace history_window {

// The spans of the Span list, in its order; All reaches back to the first thing kept of the unit.
enum class SpanChoice { Hour, Day, Week, Month, All };
inline constexpr std::int64_t HourMs = 3600LL * 1000;
std::int64_t SpanLengthMs(SpanChoice span);  // 0 for All

// The span ending at nowMs, laid out in `columns` columns of whole seconds on a fixed grid: every
// column but the last is settled and stays as it is until the grid moves on by one column, so a refresh
// asks the store for the last column alone. The last column ends at nowMs, nowMs is never before it.
// The span is the chosen length (All: back to firstKeptMs, at least an hour) rounded up to the grid.
// The store puts the settled columns' inner edges on whole minutes or ten minutes where they are that
// wide, so a settled column may stand up to one column off its place on this grid.
struct ColumnLayout {
    std::int64_t lengthMs = 0;     // as chosen, for the summary
    std::int64_t columnMs = 1000;
    std::int64_t fromMs = 0;       // the first column's start
    std::int64_t lastStartMs = 0;  // the last column's start
    std::int64_t nowMs = 0;
    friend bool operator==(const ColumnLayout&, const ColumnLayout&) = default;
};
ColumnLayout LayOutColumns(SpanChoice span, std::int64_t nowMs, std::int64_t firstKeptMs, int columns);

// The band's colours, one per state of a column.
inline constexpr ui::Color LockedColor{0, 170, 0};
inline constexpr ui::Color SignalLostColor{220, 0, 0};
inline constexpr ui::Color AntennaFaultColor{255, 150, 0};
inline constexpr ui::Color AbsentColor{200, 200, 200};

// A column's colour in the band: any second of antenna fault shows as a fault, else any second with the
// signal lost as lost, else any second absent as absent, else locked. So a one-second loss is a mark
// at every span, however many seconds its column holds.
ui::Color BandColor(const history::Column& column);

ui::PlotColumn PlotValue(const history::MinMeanMax& values);

// Bounds around [min, max] on a step of 1, 2 or 5 times a power of ten; at least one step apart, and
// from zero for a quantity that cannot go below it (satellites) when fromZero.
struct PlotScale {
    double min = 0, max = 1;
};
PlotScale ScaleFor(const std::vector<ui::PlotColumn>& columns, bool fromZero);
std::string ScaleText(double value);

// "2026-12-25 11:05:00", UTC.
std::string UtcText(std::int64_t utcMs);

// Time, event, duration, detail; folded events say how many they hold.
std::vector<std::string> EventRow(const history::Event& event);

}  // namespace history_window
