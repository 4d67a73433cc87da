// The stability window on the demo's recorded story in a private store: what it analyses is the span
// the History window shows, as history/receiver_clock analyses it, labelled as the receiver's estimate;
// the picker changes the statistic; the comparison before and after an event draws two series, each the
// analysis of its side; the CSV is the stability module's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "history_window/frm_stability.h"
#include "history_window/history_procedures.h"
#include "history_window/stability_procedures.h"
#include "stability/report.h"
#include "tools/demo/recorded_story.h"

namespace {

using namespace history_window;

constexpr std::int64_t StoryEndMs = 1798196700000;  // 2026-12-25 11:05:00 UTC
const std::u16string Serial = u"TVX107C";

struct Owner : ui::Form {
    Owner() : ui::Form("owner", 1500, 1500, ui::Font{"MS Sans Serif", 8.25}) {}
};

class StabilityWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo::RecordStory(store, Serial, {1, StoryEndMs});
        ListUnits(history, {{Serial, &store, StoryEndMs, false}});
        ShowHistory(history, Serial);
        history.Span.setListIndexWithoutClick(static_cast<int>(SpanChoice::Day));
        Redraw(history);
        ShowStability(form);
    }
    TimeRange shown() const { return {history.drawn.fromMs, std::min(history.drawn.endMs(), StoryEndMs)}; }
    static history::ClockAnalysis expected(std::int64_t fromMs, std::int64_t toMs, stability::Statistic statistic,
                                           const history::Store& store)
    {
        return history::AnalyseReceiverClock(history::ReceiverClockOf(store, Serial, fromMs, toMs),
                                             history::ClockSource::Bias, statistic, {});
    }
    // The rows agree to the last bit: the window analyses what receiver_clock does, nothing of its own.
    static void expectSameRows(const stability::Analysis& shown, const stability::Analysis& analysed)
    {
        ASSERT_FALSE(analysed.rows.empty());
        EXPECT_EQ(stability::Csv(shown), stability::Csv(analysed));
    }
    // Each row's bar in the plot, in log10: its column spans the bounds, in the series' colour.
    void expectBars(const StabilitySeries& series, int offset) const
    {
        const LogScale scale = ScaleOf(form.series);
        EXPECT_EQ(form.Plot.YMin(), scale.valueMin);
        EXPECT_EQ(form.Plot.YMax(), scale.valueMax);
        for (const stability::Row& row : series.clock.analysis.rows) {
            const auto column = static_cast<std::size_t>(TauColumn(scale, row.tau, StabilityPlotColumns) + offset);
            ASSERT_LT(column, form.Plot.columns().size());
            const ui::PlotColumn& bar = form.Plot.columns()[column];
            ASSERT_TRUE(bar.present) << "tau " << row.tau;
            EXPECT_LE(bar.min, std::log10(row.lower.value_or(row.value)) + 1e-12) << "tau " << row.tau;
            EXPECT_GE(bar.max, std::log10(row.upper.value_or(row.value)) - 1e-12) << "tau " << row.tau;
            EXPECT_EQ(form.Plot.ColumnColor(column), series.color);
            EXPECT_EQ(form.Plot.columns()[column - 2].min, std::log10(row.value)) << "the value's tick";
        }
    }

    history::Store store{":memory:"};
    Owner owner;
    frmHistory history{owner, store, [] { return StoryEndMs; }};
    frmStability form{history};
};

TEST_F(StabilityWindowTest, ShowsOverlappingAdevOfTheSpanShownAsTheReceiversEstimate)
{
    EXPECT_EQ(ChosenStatistic(form), stability::Statistic::Oadev);
    ASSERT_EQ(form.series.size(), 1u);
    const history::ClockAnalysis analysed =
        expected(shown().fromMs, shown().toMs, stability::Statistic::Oadev, store);
    expectSameRows(form.series[0].clock.analysis, analysed.analysis);
    expectBars(form.series[0], 0);
    EXPECT_TRUE(std::any_of(analysed.analysis.rows.begin(), analysed.analysis.rows.end(),
                            [](const auto& row) { return row.lower && row.upper && *row.lower < *row.upper; }))
        << "bounds to draw";

    const std::string& label = form.Source.Caption();
    EXPECT_NE(label.find("receiver's estimate of its own clock"), std::string::npos) << label;
    EXPECT_NE(label.find("not the output"), std::string::npos) << label;
    const history::ClockStretch& stretch = *analysed.stretch();
    EXPECT_NE(label.find(UtcText(stretch.fromMs) + " to " + UtcText(stretch.toMs)), std::string::npos) << label;
    const std::size_t steps = stretch.steps.size();
    EXPECT_NE(label.find(std::to_string(steps) + (steps == 1 ? " clock step " : " clock steps ")), std::string::npos)
        << label;
    EXPECT_EQ(form.ValueCaption.Caption(), "Overlapping ADEV");
    EXPECT_TRUE(form.ExportCsv.Enabled());
    EXPECT_FALSE(form.LegendSecond.Visible());
}

TEST_F(StabilityWindowTest, ThePickerChangesTheStatistic)
{
    const struct {
        int index;
        stability::Statistic statistic;
        const char* caption;
        const char* tickUnit;
    } cases[] = {{1, stability::Statistic::Mdev, "MDEV", ""},
                 {2, stability::Statistic::Tdev, "TDEV (s)", " s"},
                 {3, stability::Statistic::Hdev, "HDEV", ""},
                 {0, stability::Statistic::Oadev, "Overlapping ADEV", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        form.Statistic.setListIndexWithoutClick(c.index);
        Statistic_Click(form);
        ASSERT_EQ(form.series.size(), 1u);
        expectSameRows(form.series[0].clock.analysis,
                       expected(shown().fromMs, shown().toMs, c.statistic, store).analysis);
        expectBars(form.series[0], 0);
        EXPECT_EQ(form.ValueCaption.Caption(), c.caption);
        const std::string tick = form.ValueTicks[0].Caption();
        EXPECT_EQ(tick.substr(tick.size() - std::string(c.tickUnit).size()), c.tickUnit) << tick;
    }
}

TEST_F(StabilityWindowTest, TheComparisonDrawsEachSideOfTheEventInItsColour)
{
    const auto change = std::find_if(form.splits.begin(), form.splits.end(),
                                     [](const auto& e) { return e.kind == history::EventKind::SettingChanged; });
    ASSERT_NE(change, form.splits.end()) << "the story's setting change is in the Compare list";
    const int index = static_cast<int>(change - form.splits.begin()) + 1;
    EXPECT_NE(form.Compare.List(index).find(UtcText(change->utcMs)), std::string::npos);
    form.Compare.setListIndexWithoutClick(index);
    Compare_Click(form);

    ASSERT_EQ(form.series.size(), 2u);
    const history::ClockAnalysis before = expected(shown().fromMs, change->utcMs, stability::Statistic::Oadev, store);
    const history::ClockAnalysis after = expected(change->utcMs, shown().toMs, stability::Statistic::Oadev, store);
    expectSameRows(form.series[0].clock.analysis, before.analysis);
    expectSameRows(form.series[1].clock.analysis, after.analysis);
    EXPECT_LE(before.stretch()->toMs, change->utcMs);
    EXPECT_GE(after.stretch()->fromMs, change->utcMs);
    EXPECT_NE(form.series[0].color, form.series[1].color);
    expectBars(form.series[0], 0);
    expectBars(form.series[1], SeriesOffsetColumns);
    EXPECT_TRUE(form.LegendSecond.Visible());
    EXPECT_EQ(form.LegendSecondLabel.Caption(), "After " + UtcText(change->utcMs));
    EXPECT_NE(form.Source.Caption().find("Before: "), std::string::npos);
    EXPECT_NE(form.Source.Caption().find("After: "), std::string::npos);

    // Opened again after the event was chosen in the History window's list: compared at it.
    history.Events.userChoose(static_cast<int>(
        std::find_if(history.shownEvents.begin(), history.shownEvents.end(),
                     [&](const auto& e) { return e.utcMs == change->utcMs && e.kind == change->kind; }) -
        history.shownEvents.begin()));
    owner.runtime().DoEvents();
    HistoryEvent_Chosen(form);
    form.Compare.setListIndexWithoutClick(0);
    ShowStability(form);
    EXPECT_EQ(form.Compare.ListIndex(), index);
    EXPECT_EQ(form.series.size(), 2u);

    // Back to the whole span.
    form.Compare.setListIndexWithoutClick(0);
    Compare_Click(form);
    EXPECT_EQ(form.series.size(), 1u);
    EXPECT_FALSE(form.LegendSecond.Visible());
}

TEST_F(StabilityWindowTest, TheCsvExportIsTheStabilityModulesOneStretchOrBothSides)
{
    const auto folder = std::filesystem::temp_directory_path() / ("stability-csv-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "chosen.csv").string();
    std::string proposed;
    owner.runtime().saveFileHook = [&](const ui::SaveFileRequest& request) {
        proposed = request.fileName;
        return path;
    };
    const auto written = [&path] {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    ExportCsv_Click(form);
    EXPECT_EQ(proposed, "tempravox-history-TVX107C-24-hours-oadev.csv");
    EXPECT_EQ(written(), stability::Csv(form.series[0].clock.analysis));

    const auto change = std::find_if(form.splits.begin(), form.splits.end(),
                                     [](const auto& e) { return e.kind == history::EventKind::SettingChanged; });
    ASSERT_NE(change, form.splits.end());
    form.Compare.setListIndexWithoutClick(static_cast<int>(change - form.splits.begin()) + 1);
    Compare_Click(form);
    ExportCsv_Click(form);
    std::istringstream lines(written());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "stretch,tau,m,n,value,lower,upper,alpha");
    std::string before, after;
    while (std::getline(lines, line))
        (line.rfind("before,", 0) == 0 ? before : after) += line.substr(line.find(',') + 1) + "\n";
    const auto rowsOf = [](const stability::Analysis& a) {
        const std::string csv = stability::Csv(a);
        return csv.substr(csv.find('\n') + 1);
    };
    EXPECT_EQ(before, rowsOf(form.series[0].clock.analysis));
    EXPECT_EQ(after, rowsOf(form.series[1].clock.analysis));
    std::filesystem::remove_all(folder);
}

}  // namespace
