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

// The span ending at nowMs, laid out in `columns` columns on a fixed grid: every column but the last is
// settled and stays as it is until the grid moves on by one column, so a refresh asks the store for the
// last column alone. The last column holds nowMs and ends at the grid line after it: the columns cover
// exactly the chosen length (All: back to firstKeptMs, at least an hour, in whole seconds a column).
// The store puts the columns' inner edges on whole seconds, minutes or ten minutes, so a column may
// stand up to one column off its place on this grid.
struct ColumnLayout {
    std::int64_t lengthMs = 0;     // as chosen, for the summary
    std::int64_t columnMs = 1000;
    std::int64_t fromMs = 0;       // the first column's start
    std::int64_t lastStartMs = 0;  // the last column's start
    std::int64_t nowMs = 0;
    std::int64_t endMs() const { return lastStartMs + columnMs; }
    friend bool operator==(const ColumnLayout&, const ColumnLayout&) = default;
};
ColumnLayout LayOutColumns(SpanChoice span, std::int64_t nowMs, std::int64_t firstKeptMs, int columns);
// A stretch the user zoomed into, [fromMs, toMs), in `columns` columns: nothing in it moves on.
ColumnLayout LayOutZoom(std::int64_t fromMs, std::int64_t toMs, int columns);

// Zooming, in whole columns of `layout`: the stretch a sweep across columns covers; the stretch the
// wheel leaves around a column (notches > 0 narrow it by half each, < 0 widen it, never past `limit`);
// and an event's neighbourhood (a tenth of the span each side, at least a minute).
struct TimeRange {
    std::int64_t fromMs = 0, toMs = 0;
    friend bool operator==(const TimeRange&, const TimeRange&) = default;
};
// Narrower than this the store's samples a second would only repeat themselves.
inline constexpr std::int64_t ShortestZoomMs = 60 * 1000;
TimeRange SweptRange(const ColumnLayout& layout, int firstColumn, int lastColumn);
TimeRange WheelRange(const ColumnLayout& layout, int column, int notches, TimeRange limit);
TimeRange AroundEvent(std::int64_t eventMs, std::int64_t spanMs, TimeRange limit);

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

// Bounds on a step of 1, 2 or 5 times a power of ten, at least one step apart, from zero for a
// quantity that cannot go below it (satellites) when fromZero. They hold the values of the span, unless
// a few columns (OutlierShare of them at most) lie far off the rest: then they hold the rest, and
// those columns are drawn clipped at the edge, so a few seconds of outlier cannot flatten a week.
struct PlotScale {
    double min = 0, max = 1;
    double step = 1;  // between the value ticks
    std::vector<double> ticks() const;  // min, min + step, ..., max
};
inline constexpr double OutlierShare = 0.02;
PlotScale ScaleFor(const std::vector<ui::PlotColumn>& columns, bool fromZero);
std::string ScaleText(double value);

// Round times across [fromMs, endMs), for the time axis: every minute, hour or day the span suits,
// a few of them; each with the column it falls in and its text ("14:00", or the date at midnight).
struct TimeTick {
    int column = 0;
    std::string text;
    friend bool operator==(const TimeTick&, const TimeTick&) = default;
};
std::vector<TimeTick> TimeTicks(const ColumnLayout& layout, int columns, std::size_t most);

// "2026.12.25 11:05:00", UTC: the main window's format of a time.
std::string UtcText(std::int64_t utcMs);

// An event's kind in words: "Signal lost", "Unit unplugged".
std::string EventWords(history::EventKind kind);
// Time, event, duration, detail: a setting's change in words, who opened or changed the unit, and how
// many losses a folded event holds.
std::vector<std::string> EventRow(const history::Event& event);

// What the pointer reads over a column: "2026.12.25 10:35:12  Clock drift 2.5 ns/s" (the value under the
// pointer, and the column's range where it has one).
std::string ReadoutText(std::int64_t utcMs, const std::string& quantity, double value, const ui::PlotColumn& column);

// What an assistive tool reads of the band: its stretches of trouble or absence in time order
// ("Signal lost 2026.12.25 10:35:00 to 10:37:15"), or that it was locked throughout.
std::string BandDescription(const std::vector<ui::Color>& columns, const ColumnLayout& layout);

// What an assistive tool reads of a plot: its quantity, span ("over the last 24 hours", "between ...
// and ..."), lowest, highest and last value, and the losses in the span.
std::string PlotDescription(const std::string& quantity, const std::string& spanText,
                            const std::vector<ui::PlotColumn>& columns, int losses);

}  // namespace history_window
