// The History window filled from a store on a virtual clock: the demo's recorded story (two days, its
// losses, fault, unplugged hour and setting change scaled to them) in a private store, then the
// window's controls for each span, the summary line, the event list, the CSV export against the
// samples kept, and the switch and the delete with their questions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "history/sample_format.h"
#include "history_window/csv_export.h"
#include "history_window/frm_history.h"
#include "history_window/history_procedures.h"
#include "tools/demo/recorded_story.h"

namespace {

using namespace history_window;

constexpr std::int64_t StoryEndMs = 1798196700000;  // 2026-12-25 11:05:00 UTC
const std::u16string Serial = u"TVX107C";

struct Owner : ui::Form {
    Owner() : ui::Form("owner", 1500, 1500, ui::Font{"MS Sans Serif", 8.25}) {}
};

class HistoryWindowTest : public ::testing::Test {
protected:
    void record(int days)
    {
        marks = demo::RecordStory(store, Serial, {days, StoryEndMs});
        nowMs = StoryEndMs;
    }
    // The window opened as app/ opens it: the unit listed in the picker first.
    void show(const std::u16string& serial = Serial)
    {
        ListUnits(form, {{Serial, &store, StoryEndMs, false}});
        ShowHistory(form, serial);
    }
    void choose(SpanChoice span)
    {
        form.Span.setListIndexWithoutClick(static_cast<int>(span));
        Redraw(form);
    }
    int columnsOf(ui::Color color) const
    {
        const auto& columns = form.Band.columns();
        return static_cast<int>(std::count(columns.begin(), columns.end(), color));
    }
    std::vector<std::string> eventNames() const
    {
        std::vector<std::string> names;
        for (const auto& row : form.Events.rows())
            names.push_back(row.at(1));
        return names;
    }

    history::Store store{":memory:"};
    std::int64_t nowMs = StoryEndMs;
    Owner owner;
    frmHistory form{owner, store, [this] { return nowMs; }};
    demo::StoryMarks marks;
};

TEST_F(HistoryWindowTest, AOneSecondLossInAMonthIsAMarkInTheBand)
{
    record(2);  // recorded two days ago, shown in a month
    show();
    choose(SpanChoice::Month);
    ASSERT_EQ(form.Band.columns().size(), static_cast<std::size_t>(PlotColumns));
    const ColumnLayout layout = ShownLayout(form);
    EXPECT_EQ(layout.columnMs, 4050 * 1000) << "30 days over the columns";
    // The store puts the inner edges on whole ten minutes: the mark is at its place or beside it.
    const auto lossColumn = static_cast<std::size_t>((marks.oneSecondLossMs - layout.fromMs) / layout.columnMs);
    const auto& band = form.Band.columns();
    EXPECT_TRUE(band.at(lossColumn - 1) == SignalLostColor || band.at(lossColumn) == SignalLostColor ||
                band.at(lossColumn + 1) == SignalLostColor);
    EXPECT_GE(columnsOf(SignalLostColor), marks.signalLosses - 1) << "every loss shows, some may share a column";
    EXPECT_GE(columnsOf(AntennaFaultColor), 1);
    EXPECT_GT(columnsOf(AbsentColor), PlotColumns * 9 / 10) << "the month before the recording";
    EXPECT_GE(columnsOf(LockedColor), 30);

    // The plots have a value in each recorded column, on a scale that holds them.
    const auto& satellites = form.Satellites.columns();
    ASSERT_EQ(satellites.size(), static_cast<std::size_t>(PlotColumns));
    for (const ui::PlotColumn& column : satellites)
        if (column.present) {
            EXPECT_GE(column.min, form.Satellites.YMin());
            EXPECT_LE(column.max, form.Satellites.YMax());
        }
    // Round value ticks, each a grid line and a label beside it.
    EXPECT_EQ(form.Satellites.valueGrid().front(), form.Satellites.YMin());
    EXPECT_EQ(form.Satellites.valueGrid().back(), form.Satellites.YMax());
    ASSERT_GE(form.Satellites.valueGrid().size(), 3u);
    EXPECT_TRUE(form.SatellitesTicks[0].Visible());
    EXPECT_EQ(form.SatellitesTicks[0].Caption(), ScaleText(form.Satellites.YMin()));
    EXPECT_GT(form.SatellitesTicks[0].Top(), form.SatellitesTicks[1].Top()) << "the lowest value at the bottom";
}

TEST_F(HistoryWindowTest, EachSpanEndsNowAndListsItsEventsNewestFirst)
{
    record(2);
    show();
    EXPECT_EQ(form.Span.Text(), "24 hours") << "the span a window opens on";
    EXPECT_EQ(form.Caption(), "History of TVX107C");
    EXPECT_EQ(form.Unit.Text().rfind("TVX107C", 0), 0u) << form.Unit.Text();
    EXPECT_EQ(form.drawn.endMs() - form.drawn.fromMs, 24 * HourMs) << "24 hours are 24 hours";

    choose(SpanChoice::Hour);
    EXPECT_EQ(form.drawn.endMs() - form.drawn.fromMs, HourMs);
    EXPECT_GE(form.drawn.endMs(), StoryEndMs);
    // Round times along the axis, at the columns they fall in.
    std::vector<std::string> times;
    for (std::size_t i = 0; i < form.TimeAxis.size(); ++i)
        if (form.TimeAxis[i].Visible())
            times.push_back(form.TimeAxis[i].Caption());
    EXPECT_EQ(times, (std::vector<std::string>{"10:10", "10:20", "10:30", "10:40", "10:50", "11:00"}));
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"Fix regained", "Signal regained", "Fix lost", "Signal lost"}))
        << "the loss half an hour ago, newest first";
    EXPECT_EQ(form.Events.rows().at(1).at(2), "12 s");
    EXPECT_EQ(form.Summary.Caption(), history::SummaryText(store.summary(Serial, StoryEndMs - HourMs, StoryEndMs).value(), StoryEndMs));
    EXPECT_NE(form.Summary.Caption().find("1 loss"), std::string::npos) << form.Summary.Caption();

    choose(SpanChoice::Week);
    const auto names = eventNames();
    for (const char* expected : {"Setting changed", "Antenna fault", "Antenna fault cleared", "Unit unplugged", "Unit opened"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    EXPECT_EQ(form.Summary.Caption(),
              history::SummaryText(store.summary(Serial, StoryEndMs - 7 * 24 * HourMs, StoryEndMs).value(), StoryEndMs));
    EXPECT_NE(form.Summary.Caption().find("last one 30 min ago"), std::string::npos) << form.Summary.Caption();

    choose(SpanChoice::All);
    const ColumnLayout all = ShownLayout(form);
    const std::int64_t firstEventMs = store.events(Serial, 0, nowMs).value().front().utcMs;
    EXPECT_LE(all.fromMs, firstEventMs) << "from the first event kept";
    EXPECT_GT(all.fromMs + 2 * all.columnMs, firstEventMs) << "and not much further";

    // Time moves on with nothing recorded: the next refresh ends at the new now, and the columns it
    // added show the unit absent while those before keep what was read.
    choose(SpanChoice::Hour);
    ASSERT_EQ(form.Band.columns().at(PlotColumns - 2), LockedColor);
    const ui::Color settledBefore = form.Band.columns().at(PlotColumns - 12);
    nowMs += 60000;
    Refresh_Timer(form);
    EXPECT_EQ(form.drawn.nowMs, StoryEndMs + 60000);
    EXPECT_EQ(form.Band.columns().back(), AbsentColor);
    EXPECT_EQ(form.Band.columns().at(PlotColumns - 12 - 10), settledBefore) << "the grid moved by ten columns";
}

TEST_F(HistoryWindowTest, WithNothingRecordedTheWindowSaysSoAndExportsNothing)
{
    ShowHistory(form, u"");
    EXPECT_EQ(form.Caption(), "History");
    EXPECT_EQ(form.Unit.ListCount(), 0);
    EXPECT_TRUE(form.Events.rows().empty());
    EXPECT_TRUE(form.Band.columns().empty());
    EXPECT_NE(form.Summary.Caption().find("Nothing recorded yet"), std::string::npos);
    for (const ui::CommandButton* button : {&form.ExportCsv, &form.ExportPicture, &form.ZoomIn})
        EXPECT_FALSE(button->Enabled()) << button->Name();
}

// A sweep, the wheel and an event chosen narrow the span; a double click and Whole span return; the
// zoomed stretch's summary names it.
TEST_F(HistoryWindowTest, ZoomingNarrowsTheStretchAndReturns)
{
    record(7);
    show();
    choose(SpanChoice::Week);
    const ColumnLayout whole = form.drawn;
    EXPECT_FALSE(form.WholeSpan.Enabled());

    Plot_Sweep(form, {100, 199});
    ASSERT_TRUE(form.zoom);
    EXPECT_EQ(form.drawn.fromMs, whole.fromMs + 100 * whole.columnMs);
    EXPECT_NEAR(static_cast<double>(form.drawn.endMs() - form.drawn.fromMs), 100.0 * whole.columnMs, 640)
        << "the hundred columns swept";
    EXPECT_NE(form.Summary.Caption().find("between "), std::string::npos) << form.Summary.Caption();
    EXPECT_EQ(form.Summary.Caption().find("the last"), std::string::npos) << form.Summary.Caption();
    EXPECT_TRUE(form.WholeSpan.Enabled());
    for (const history::Event& event : form.shownEvents)
        EXPECT_TRUE(event.utcMs >= form.drawn.fromMs && event.utcMs < form.drawn.endMs()) << "only the stretch's events";

    // The wheel: one notch halves the stretch about the column under the pointer, which stays put.
    const ColumnLayout swept = form.drawn;
    const std::int64_t underMs = swept.fromMs + 320 * swept.columnMs;
    Plot_Wheel(form, 320, 1);
    EXPECT_NEAR(static_cast<double>(form.drawn.endMs() - form.drawn.fromMs), 50.0 * whole.columnMs, whole.columnMs);
    EXPECT_NEAR(static_cast<double>(form.drawn.fromMs + 320 * form.drawn.columnMs), static_cast<double>(underMs),
                2.0 * form.drawn.columnMs);
    for (int i = 0; i < 30; ++i)
        Plot_Wheel(form, 0, 1);
    EXPECT_NEAR(static_cast<double>(form.drawn.endMs() - form.drawn.fromMs), ShortestZoomMs, 640)
        << "a minute at the narrowest";
    for (int i = 0; i < 30; ++i)
        ZoomOut_Click(form);
    EXPECT_FALSE(form.zoom) << "widened back to the whole span, and no further";

    // A click on an event: the time around it, the event in it.
    const auto fault = std::find_if(form.shownEvents.begin(), form.shownEvents.end(),
                                    [](const auto& e) { return e.kind == history::EventKind::AntennaFault; });
    ASSERT_NE(fault, form.shownEvents.end());
    const std::int64_t faultMs = fault->utcMs;
    form.Events.Click = [this] { Events_Click(form); };
    form.Events.userChoose(static_cast<int>(fault - form.shownEvents.begin()));
    ASSERT_TRUE(form.zoom);
    EXPECT_LT(form.drawn.fromMs, faultMs);
    EXPECT_GT(form.drawn.endMs(), faultMs);
    EXPECT_LE(form.drawn.endMs() - form.drawn.fromMs, whole.lengthMs / 4);

    form.Drift.DblClick = [this] { WholeSpan_Click(form); };
    form.Drift.userDblClick();
    EXPECT_FALSE(form.zoom);
    EXPECT_EQ(form.drawn, whole);
}

TEST_F(HistoryWindowTest, TheCsvExportHoldsEverySampleOfTheSpanShown)
{
    record(1);
    show();
    choose(SpanChoice::Hour);
    const auto folder = std::filesystem::temp_directory_path() / ("history-csv-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "chosen.csv").string();
    std::string proposed;
    owner.runtime().saveFileHook = [&](const ui::SaveFileRequest& request) {
        proposed = request.fileName;
        return path;
    };
    ExportCsv_Click(form);
    EXPECT_EQ(proposed, "tempravox-history-TVX107C-1-hour.csv");

    std::string expected = history::SampleCsvHeader();
    int samples = 0;
    const ColumnLayout layout = ShownLayout(form);
    store.forEachSample(Serial, layout.fromMs, layout.nowMs, [&](const history::Sample& sample) {
        history::AppendSampleCsv(expected, sample);
        ++samples;
        return true;
    });
    EXPECT_GT(samples, 3500) << "an hour of seconds, but for the loss";
    std::stringstream text;
    {
        std::ifstream written(path, std::ios::binary);  // closed before the folder goes: Windows keeps an open file
        text << written.rdbuf();
    }
    EXPECT_TRUE(text.str() == expected) << "the file differs from the samples kept";
    std::filesystem::remove_all(folder);

    // A cancelled dialog writes nothing and says nothing.
    owner.runtime().saveFileHook = [](const ui::SaveFileRequest&) { return std::string(); };
    int messages = 0;
    owner.runtime().messageBoxHook = [&](const ui::MessageBoxRequest&) { ++messages; };
    ExportCsv_Click(form);
    EXPECT_EQ(messages, 0);
}

// The story commits an hour at a time, its batches ending in the middle of a minute: the rollups of
// each minute and ten minutes still add up to the samples, and no second of the story is left out.
TEST_F(HistoryWindowTest, TheStorysHourlyBatchesRollUpAsTheirSamples)
{
    record(2);
    const std::int64_t from = marks.startMs - 5 * 60000;  // on whole ten minutes, as is the end
    const std::int64_t to = StoryEndMs + 5 * 60000;
    const int minuteCount = static_cast<int>((to - from) / 60000);
    const auto minutes = store.columns(Serial, from, to, minuteCount).value();
    const auto halves = store.columns(Serial, from, to, 2 * minuteCount).value();
    const auto tens = store.columns(Serial, from, to, minuteCount / 10).value();
    ASSERT_EQ(halves.size(), 2 * minutes.size());
    ASSERT_EQ(10 * tens.size(), minutes.size());
    int recorded = 0;
    for (std::size_t i = 0; i < minutes.size(); ++i) {
        const history::Column& m = minutes[i];
        const history::Column& a = halves[2 * i];
        const history::Column& b = halves[2 * i + 1];
        ASSERT_EQ(m.startMs, a.startMs);
        EXPECT_EQ(m.secondsLocked, a.secondsLocked + b.secondsLocked) << i;
        EXPECT_EQ(m.secondsSignalLost, a.secondsSignalLost + b.secondsSignalLost) << i;
        EXPECT_EQ(m.secondsAbsent, a.secondsAbsent + b.secondsAbsent) << i;
        EXPECT_EQ(m.cno.count, a.cno.count + b.cno.count) << i;
        recorded += 60 - m.secondsAbsent;
    }
    for (std::size_t i = 0; i < tens.size(); ++i) {
        int locked = 0, absent = 0;
        for (std::size_t k = 10 * i; k < 10 * i + 10; ++k) {
            locked += minutes[k].secondsLocked;
            absent += minutes[k].secondsAbsent;
        }
        EXPECT_EQ(tens[i].secondsLocked, locked) << i;
        EXPECT_EQ(tens[i].secondsAbsent, absent) << i;
    }
    EXPECT_EQ(recorded, 2 * 86400 - 3600) << "every second but the unplugged hour";
}

TEST_F(HistoryWindowTest, TurningRecordingOffAndDeletingAskFirst)
{
    record(1);
    form.Recording.Click = [this] { Recording_Click(form); };
    show();
    ASSERT_EQ(form.Recording.Value(), 1);
    bool answer = false;
    int questions = 0;
    owner.runtime().confirmHook = [&](const ui::MessageBoxRequest&) {
        ++questions;
        return answer;
    };

    form.Recording.Value(0);
    EXPECT_EQ(form.Recording.Value(), 1) << "No: recording stays on";
    EXPECT_TRUE(store.recordingEnabled());
    DeleteHistory_Click(form);
    EXPECT_FALSE(form.Events.rows().empty()) << "No: nothing deleted";

    answer = true;
    DeleteHistory_Click(form);
    EXPECT_TRUE(form.Events.rows().empty());
    form.Recording.Value(0);
    EXPECT_FALSE(store.recordingEnabled());
    EXPECT_EQ(questions, 4);
    form.Recording.Value(1);
    EXPECT_TRUE(store.recordingEnabled()) << "turning it on asks nothing";
    EXPECT_EQ(questions, 4);
}

}  // namespace

namespace {

// Recorded for longer than a month (samples kept a week, rollups beyond): All holds at least what 30 days do.
TEST_F(HistoryWindowTest, AllNeverReportsLessThanThirtyDays)
{
    record(31);
    show();
    choose(SpanChoice::Month);
    const history::Summary month = form.settled.summary;
    choose(SpanChoice::All);
    EXPECT_GE(form.settled.summary.secondsRecorded, month.secondsRecorded) << form.Summary.Caption();
    EXPECT_GT(month.secondsRecorded, 29LL * 86400) << "the month itself is read from the rollups";
}

}  // namespace
