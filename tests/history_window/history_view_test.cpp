// What the History window makes of the store's values, without a store or a window: a column's state
// in the band, the plots' scales, the texts of times, durations and events, the export file name and
// a CSV line.
#include <gtest/gtest.h>

#include "history_window/csv_export.h"
#include "history_window/history_view.h"
#include "ui/form.h"

namespace {

using history_window::BandColor;

// Builds a column from its four counts of seconds, in the order locked, lost, antenna fault,
// absent; the column's other fields keep their defaults.
history::Column Seconds(int locked, int lost, int antenna, int absent)
{
    history::Column column;
    column.secondsLocked = locked;
    column.secondsSignalLost = lost;
    column.secondsAntennaFault = antenna;
    column.secondsAbsent = absent;
    return column;
}

TEST(BandColorTest, AnySecondOfTroubleMarksItsColumn)
{
    // A 30-day span over 640 columns: 4050 seconds a column.
    const struct {
        // The rows fix an order of precedence, not a majority: antenna fault, then loss, then
        // absence, then locked. One second of antenna fault beats 49 of loss, and one second of
        // loss beats 4039 of absence. A column with no seconds at all counts as absent, not as
        // locked.
        const char* legend;
        history::Column column;
        ui::Color color;
    } cases[] = {
        {"locked throughout", Seconds(4050, 0, 0, 0), history_window::LockedColor},
        {"one second lost in a month's column", Seconds(4049, 1, 0, 0), history_window::SignalLostColor},
        {"one second of antenna fault over losses", Seconds(4000, 49, 1, 0), history_window::AntennaFaultColor},
        {"a loss over an absence", Seconds(10, 1, 0, 4039), history_window::SignalLostColor},
        {"partly absent", Seconds(4000, 0, 0, 50), history_window::AbsentColor},
        {"nothing at all", Seconds(0, 0, 0, 0), history_window::AbsentColor},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BandColor(c.column), c.color) << c.legend;
}

TEST(ScaleForTest, RoundBoundsAroundTheValues)
{
    using history_window::ScaleFor;
    // Bounds go outwards to round values: 7 to 12 from zero gives 0 to 15, and -0.8 to 1.1 gives
    // -1 to 2. A single value of 42 would leave a range of no height, so it becomes 40 to 45; with
    // no values the scale falls back to 0 to 1.
    const struct {
        const char* legend;
        std::vector<ui::PlotColumn> columns;
        bool fromZero;
        double min, max;
    } cases[] = {
        {"satellites from zero", {{7, 12, true}, {9, 11, true}}, true, 0, 15},
        {"drift around zero", {{-0.8, 0.3, true}, {-0.1, 1.1, true}}, false, -1, 2},
        {"a flat line gets room", {{42, 42, true}}, false, 40, 45},
        {"columns without values are left out", {{}, {3, 4, true}, {}}, true, 0, 4},
        {"nothing at all", {{}, {}}, true, 0, 1},
    };
    for (const auto& c : cases) {
        const auto scale = ScaleFor(c.columns, c.fromZero);
        EXPECT_DOUBLE_EQ(scale.min, c.min) << c.legend;
        EXPECT_DOUBLE_EQ(scale.max, c.max) << c.legend;
    }
}

TEST(LayOutColumnsTest, AFixedGridCoveringExactlyTheSpanWhoseLastColumnHoldsNow)
{
    using history_window::SpanChoice;
    // Columns start at multiples of columnMs, so a moment stays in the same column as now
    // advances. When now falls on a boundary it belongs to the column ending there: 3,600,000,000
    // is 640,000 columns of 5625 ms, so the last one starts 5625 ms earlier. For All, the 639
    // columns before the last must reach the first kept time: 640,000 s over 639 is about 1001.6
    // s, taken up to 1002. A first kept time equal to now means nothing is kept, and an hour over
    // 639 columns, about 5.63 s, becomes 6 s.
    const struct {
        const char* legend;
        SpanChoice span;
        std::int64_t nowMs, firstKeptMs;
        std::int64_t columnMs, lastStartMs, lengthMs;
    } cases[] = {
        {"an hour: 5.625 s columns", SpanChoice::Hour, 3'600'000'000, 0, 5625, 3'599'994'375, 3'600'000},
        {"now inside a column", SpanChoice::Hour, 3'600'002'500, 0, 5625, 3'600'000'000, 3'600'000},
        {"24 hours: 135 s columns", SpanChoice::Day, 86'400'000'000, 0, 135'000, 86'399'865'000, 86'400'000},
        {"30 days: 4050 s columns", SpanChoice::Month, 4050LL * 1000 * 1000, 0, 4'050'000, 999LL * 4'050'000,
         2'592'000'000},
        {"all: back to the first kept, whole seconds", SpanChoice::All, 100'000'000'000, 100'000'000'000 - 640'000'000,
         1'002'000, 99'999'600'000, 641'280'000},
        {"all, nothing kept: an hour", SpanChoice::All, 100'000'000'000, 100'000'000'000, 6000, 99'999'996'000,
         3'840'000},
    };
    for (const auto& c : cases) {
        const auto layout = history_window::LayOutColumns(c.span, c.nowMs, c.firstKeptMs, 640);
        EXPECT_EQ(layout.columnMs, c.columnMs) << c.legend;
        EXPECT_EQ(layout.lastStartMs, c.lastStartMs) << c.legend;
        EXPECT_EQ(layout.lengthMs, c.lengthMs) << c.legend;
        EXPECT_EQ(layout.fromMs, c.lastStartMs - 639 * c.columnMs) << c.legend;
        EXPECT_EQ(layout.endMs() - layout.fromMs, layout.lengthMs) << c.legend << ": exactly the span";
        // The last column excludes its start and includes its end, which is why a now on a
        // boundary does not open a new, empty column.
        EXPECT_TRUE(layout.lastStartMs < c.nowMs && c.nowMs <= layout.endMs()) << c.legend;
    }
}

// A few columns far off the rest do not set the scale: they are drawn clipped at its edge.
TEST(ScaleForTest, AFewOutlyingColumnsAreClippedNotScaledTo)
{
    // Four columns of 640 lie far above the rest, few enough for the scale to ignore them and stay
    // within 5 either side of zero.
    std::vector<ui::PlotColumn> week(640, ui::PlotColumn{-3, 3, true});
    for (int i = 0; i < 4; ++i)
        week[630 + i] = {154, 171, true};  // a minute of a live drift of another kind
    const auto scale = history_window::ScaleFor(week, false);
    EXPECT_LE(scale.max, 5);
    EXPECT_GE(scale.min, -5);
    ui::Form form("plot", 100, 100, ui::Font{});
    ui::Plot plot(form, ui::ControlRow{});
    // The plot takes the very bounds computed above, so the clipping checked next is what this
    // scale leads to.
    plot.scale(scale.min, scale.max);
    plot.columns(week);
    EXPECT_TRUE(plot.mark(630, 98)->clippedTop) << "the outlier marked at the top edge";
    // Rows count from the top, so 0 is the plot's upper edge.
    EXPECT_EQ(plot.mark(630, 98)->top, 0);
    EXPECT_FALSE(plot.mark(0, 98)->clippedTop || plot.mark(0, 98)->clippedBottom);

    // Many columns there are part of the picture, and the scale holds them.
    for (int i = 0; i < 100; ++i)
        week[i] = {154, 171, true};
    // Now 104 of the 640 columns are high, too many to pass for outliers, so the upper bound must
    // take in their 171.
    EXPECT_GE(history_window::ScaleFor(week, false).max, 171);
    // Ticks on round values from bound to bound.
    EXPECT_EQ(history_window::PlotScale({-4, 4, 2}).ticks(), (std::vector<double>{-4, -2, 0, 2, 4}));
}

TEST(TimeTicksTest, RoundTimesForTheSpan)
{
    using history_window::LayOutColumns;
    using history_window::SpanChoice;
    using history_window::TimeTick;
    constexpr std::int64_t EndMs = 1798196700000;  // 2026-12-25 11:05:00
    const auto texts = [](const std::vector<TimeTick>& ticks) {
        std::vector<std::string> out;
        for (const TimeTick& tick : ticks)
            out.push_back(tick.text);
        return out;
    };
    // The span starts shortly after 11:05 the day before, so the first three-hour mark is 12:00
    // and the last 09:00. The tick at midnight carries the date in place of 00:00, which shows
    // where the day changes.
    const auto day = LayOutColumns(SpanChoice::Day, EndMs, 0, 640);
    EXPECT_EQ(texts(history_window::TimeTicks(day, 640, 8)),
              (std::vector<std::string>{"12:00", "15:00", "18:00", "21:00", "2026.12.25", "03:00", "06:00", "09:00"}));
    const auto week = LayOutColumns(SpanChoice::Week, EndMs, 0, 640);
    const auto weekTicks = history_window::TimeTicks(week, 640, 8);
    EXPECT_EQ(texts(weekTicks), (std::vector<std::string>{"2026.12.19", "2026.12.20", "2026.12.21", "2026.12.22",
                                                          "2026.12.23", "2026.12.24", "2026.12.25"}));
    // 11 h 5 min before EndMs is the midnight of the 25th. Week columns are 945 s wide and the
    // last starts 615 s before EndMs; midnight lies about 41.6 columns before that start, so the
    // whole-number division gives column 597 of 0 to 639.
    EXPECT_EQ(weekTicks.back().column, (EndMs - 11 * 3600000 - 300000 - week.fromMs) / week.columnMs);
}

TEST(HistoryTextTest, TimesDurationsAndEventRows)
{
    EXPECT_EQ(history_window::UtcText(1798196700000), "2026.12.25 11:05:00") << "as the main window writes a time";
    EXPECT_EQ(history::DurationText(41000), "41 s");
    // Parts of a second are dropped: 192,400 ms is 192 s, or 3 min 12 s.
    EXPECT_EQ(history::DurationText(192400), "3 min 12 s");
    EXPECT_EQ(history::DurationText(2 * 3600000 + 5 * 60000), "2 h 5 min");
    EXPECT_EQ(history::DurationText(3 * 86400000LL + 4 * 3600000), "3 days 4 h");
    // Once days are shown the text stops at minutes, and the 59 s are cut, not rounded up to 59
    // min.
    EXPECT_EQ(history::DurationText((6 * 86400 + 22 * 3600 + 58 * 60 + 59) * 1000LL), "6 days 22 h 58 min");
    // A unit that comes to zero is left out, so there is no "0 s" after the minutes.
    EXPECT_EQ(history::DurationText(3 * 60000), "3 min");

    history::Event regained;
    regained.utcMs = 1798196700000;
    regained.kind = history::EventKind::SignalRegained;
    regained.durationMs = 50000;
    regained.count = 3;
    regained.longestMs = 41000;
    // Must come out in the row character for character, neither interpreted nor escaped.
    regained.detail = "<b>not markup</b>";
    EXPECT_EQ(history_window::EventRow(regained),
              (std::vector<std::string>{"2026.12.25 11:05:00", "Signal regained", "50 s",
                                        "3 in a row, longest 41 s; <b>not markup</b>"}));
    history::Event setting;
    setting.utcMs = 1798196700000;
    setting.kind = history::EventKind::SettingChanged;
    // The row rewrites this "name old -> new" form as a sentence and adds the unit, Hz. The event
    // sets no duration, so its third cell is expected to be empty.
    setting.detail = "frequency 10000000 -> 25000000";
    setting.face = "window";
    EXPECT_EQ(history_window::EventRow(setting),
              (std::vector<std::string>{"2026.12.25 11:05:00", "Setting changed", "",
                                        "Frequency from 10000000 Hz to 25000000 Hz (by the window)"}));
}

TEST(ExportFileNameTest, TheUnitsSerialCannotLeaveTheFolder)
{
    EXPECT_EQ(history_window::ExportFileName("TVX107C", "24 hours", "csv"), "tempravox-history-TVX107C-24-hours.csv");
    // The serial becomes part of a file name, so the dots, slashes, backslash and colon are
    // dropped and "etcpasswd" is left, with no path in it. The space in the span's label turns
    // into a hyphen.
    EXPECT_EQ(history_window::ExportFileName("../../etc/pa\\ss:wd", "7 days", "png"),
              "tempravox-history-etcpasswd-7-days.png");
    // An empty serial takes its hyphen with it, so the name has no double hyphen.
    EXPECT_EQ(history_window::ExportFileName("", "All", "csv"), "tempravox-history-All.csv");
}

}  // namespace
