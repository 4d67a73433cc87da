// What the History window makes of the store's values, without a store or a window: a column's state
// in the band, the plots' scales, the texts of times, durations and events, the export file name and
// a CSV line.
#include <gtest/gtest.h>

#include "history_window/csv_export.h"
#include "history_window/history_view.h"

namespace {

using history_window::BandColor;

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
    const struct {
        const char* legend;
        std::vector<ui::PlotColumn> columns;
        bool fromZero;
        double min, max;
    } cases[] = {
        {"satellites from zero", {{7, 12, true}, {9, 11, true}}, true, 0, 15},
        {"drift around zero", {{-0.8, 0.3, true}, {-0.1, 1.1, true}}, false, -1, 1.5},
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

TEST(LayOutColumnsTest, AGridOfWholeSecondsWhoseLastColumnEndsNow)
{
    using history_window::SpanChoice;
    const struct {
        const char* legend;
        SpanChoice span;
        std::int64_t nowMs, firstKeptMs;
        std::int64_t columnMs, lastStartMs;
    } cases[] = {
        {"an hour: 6 s columns", SpanChoice::Hour, 3'600'000'000, 0, 6000, 3'599'994'000},
        {"now inside a column", SpanChoice::Hour, 3'600'002'500, 0, 6000, 3'600'000'000},
        {"30 days: 4057 s columns", SpanChoice::Month, 4050LL * 1000 * 1000, 0, 4'057'000, 998LL * 4'057'000},
        {"all: back to the first kept", SpanChoice::All, 100'000'000'000, 100'000'000'000 - 640'000'000, 1'002'000,
         99'999'600'000},
        {"all, nothing kept: an hour", SpanChoice::All, 100'000'000'000, 100'000'000'000, 6000, 99'999'996'000},
    };
    for (const auto& c : cases) {
        const auto layout = history_window::LayOutColumns(c.span, c.nowMs, c.firstKeptMs, 640);
        EXPECT_EQ(layout.columnMs, c.columnMs) << c.legend;
        EXPECT_EQ(layout.lastStartMs, c.lastStartMs) << c.legend;
        EXPECT_EQ(layout.fromMs, c.lastStartMs - 639 * c.columnMs) << c.legend;
        EXPECT_LE(layout.fromMs, c.nowMs - layout.lengthMs) << c.legend << ": the span is covered";
    }
}

TEST(HistoryTextTest, TimesDurationsAndEventRows)
{
    EXPECT_EQ(history_window::UtcText(1798196700000), "2026-12-25 11:05:00");
    EXPECT_EQ(history::DurationText(41000), "41 s");
    EXPECT_EQ(history::DurationText(192400), "3 min 12 s");
    EXPECT_EQ(history::DurationText(2 * 3600000 + 5 * 60000), "2 h 5 min");
    EXPECT_EQ(history::DurationText(3 * 86400000LL + 4 * 3600000), "3 days 4 h");

    history::Event regained;
    regained.utcMs = 1798196700000;
    regained.kind = history::EventKind::SignalRegained;
    regained.durationMs = 50000;
    regained.count = 3;
    regained.longestMs = 41000;
    regained.detail = "<b>not markup</b>";
    EXPECT_EQ(history_window::EventRow(regained),
              (std::vector<std::string>{"2026-12-25 11:05:00", history::EventKindName(history::EventKind::SignalRegained),
                                        "50 s", "3 in a row, longest 41 s; <b>not markup</b>"}));
}

TEST(ExportFileNameTest, TheUnitsSerialCannotLeaveTheFolder)
{
    EXPECT_EQ(history_window::ExportFileName("TVX107C", "24 hours", "csv"), "tempravox-history-TVX107C-24-hours.csv");
    EXPECT_EQ(history_window::ExportFileName("../../etc/pa\\ss:wd", "7 days", "png"),
              "tempravox-history-etcpasswd-7-days.png");
    EXPECT_EQ(history_window::ExportFileName("", "All", "csv"), "tempravox-history-All.csv");
}

}  // namespace
