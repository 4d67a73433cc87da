/*
 * Turns the span the History window shows into an analysis, a log-log plot and two exports.
 * ShowStability fixes the range and the events to split at, then calls Analyse; a click on either
 * list calls Analyse again on that same range. Analyse fills form.series and hands over to Draw,
 * which derives plot, labels, legend and button states from it. Entry 0 of the Compare list means
 * no split and entry i + 1 stands for form.splits[i], so list and vector must be rebuilt together.
 */
#include "history_window/stability_procedures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "history_window/csv_export.h"
#include "history_window/history_procedures.h"
#include "history_window/history_view.h"
#include "unit/unit_strings.h"

namespace history_window {

namespace {

// Labels are placed in twips while the plot's rows and columns count pixels; at 15 twips a pixel,
// ValueTickWidth is 80 pixels and TickHeight 16.
constexpr float TwipsPerPixel = 15;
constexpr float TickHeight = 240;
constexpr float ValueTickWidth = 1200;
constexpr float TauTickWidth = 900;

std::string SerialText(const frmStability& form) { return unit::UnitStringText(form.history.serial); }

history::ClockAnalysis AnalyseSpan(const frmStability& form, std::int64_t fromMs, std::int64_t toMs)
{
    return history::AnalyseReceiverClock(
        history::ReceiverClockOf(*form.history.shown, form.history.serial, fromMs, toMs), history::ClockSource::Bias,
        ChosenStatistic(form), stability::TauSet{});
}

// The form has a fixed set of labels for each axis: labels without a tick are hidden, and ticks
// beyond the labels are dropped together with their grid lines, so that no line stands without its
// text.
void PlaceTicks(frmStability& form, const LogScale& scale)
{
    const std::vector<LogTick> values = ValueTicks(scale, ChosenStatistic(form));
    std::vector<double> grid;
    for (std::size_t i = 0; i < form.ValueTicks.size(); ++i) {
        ui::Label& label = form.ValueTicks[i];
        if (i >= values.size()) {
            label.Visible(false);
            continue;
        }
        grid.push_back(values[i].at);
        const int row = ui::PlotRow(values[i].at, scale.valueMin, scale.valueMax, StabilityPlotRows);
        label.Caption(values[i].text);
        label.Left(form.Plot.Left() - ValueTickWidth - 60);
        // Moving up by half the label's height centres it on the row: for row 0 the top is 15 -
        // 120 = -105 twips from the plot's top, 7 pixels above it.
        label.Top(form.Plot.Top() + TwipsPerPixel * static_cast<float>(1 + row) - TickHeight / 2);
        label.Width(ValueTickWidth);
        label.Height(TickHeight);
        label.Visible(true);
    }
    form.Plot.valueGrid(grid);
    const std::vector<LogTick> taus = TauTicks(scale, StabilityPlotColumns);
    std::vector<int> columns;
    for (std::size_t i = 0; i < form.TauTicks.size(); ++i) {
        ui::Label& label = form.TauTicks[i];
        if (i >= taus.size()) {
            label.Visible(false);
            continue;
        }
        columns.push_back(static_cast<int>(taus[i].at));
        label.Caption(taus[i].text);
        label.Left(form.Plot.Left() + TwipsPerPixel * static_cast<float>(1 + taus[i].at) - TauTickWidth / 2);
        label.Top(form.Plot.Top() + form.Plot.Height() + 30);
        label.Width(TauTickWidth);
        label.Height(TickHeight);
        label.Visible(true);
    }
    form.Plot.columnGrid(columns);
}

// Needs form.series and the Compare index to agree, as Analyse leaves them. It also runs with no
// series: ScaleOf then gives its default decades, the columns are empty and both exports are
// disabled.
void Draw(frmStability& form)
{
    const LogScale scale = ScaleOf(form.series);
    form.Plot.scale(scale.valueMin, scale.valueMax);
    StabilityMarks marks = StabilityColumns(form.series, scale, StabilityPlotColumns);
    form.Plot.columnColors(std::move(marks.colors));
    form.Plot.columns(std::move(marks.columns));
    PlaceTicks(form, scale);
    form.ValueCaption.Caption(StatisticCaption(ChosenStatistic(form)));
    form.Source.Caption(SourceText(form.series));
    form.Plot.AccessibleName(StatisticCaption(ChosenStatistic(form)) + " against averaging time");
    form.Plot.AccessibleDescription(form.Source.Caption());
    const bool compared = form.series.size() > 1;
    // This is -1 for entry 0, so it may index form.splits only when there are two series.
    const int split = form.Compare.ListIndex() - 1;
    const std::string at = compared ? UtcText(form.splits[static_cast<std::size_t>(split)].utcMs) : std::string();
    form.LegendFirstLabel.Caption(compared ? "Before " + at : "The span shown");
    form.LegendSecondLabel.Caption(compared ? "After " + at : "");
    form.LegendSecond.Visible(compared);
    form.LegendSecondLabel.Visible(compared);
    bool rows = false;
    // One series with rows is enough: a half too short for the statistic does not block the export
    // of the other.
    for (const StabilitySeries& one : form.series)
        rows = rows || !one.clock.analysis.rows.empty();
    form.ExportCsv.Enabled(rows);
    form.ExportPicture.Enabled(rows);
}

void ShowSaveFailure(frmStability& form, const std::string& path)
{
    form.runtime().MsgBox({"Stability", "Could not write " + path});
}

}  // namespace

// With nothing picked (-1) or an index past the choices, overlapping ADEV stands in; index 2 gives
// TDEV. The list on the form must keep the order of StabilityChoices.
stability::Statistic ChosenStatistic(const frmStability& form)
{
    const int index = form.Statistic.ListIndex();
    return index < 0 || index >= static_cast<int>(std::size(StabilityChoices))
               ? StabilityChoices[0]
               : StabilityChoices[static_cast<std::size_t>(index)];
}

void ShowStability(frmStability& form)
{
    const frmHistory& history = form.history;
    // The layout's last column ends at the grid line after now, so the end is cut back to the
    // clock.
    form.range = {history.drawn.fromMs, std::min(history.drawn.endMs(), history.clock())};
    form.splits.clear();
    // The events are kept in reverse of the store's order. If the query fails, splits stays empty
    // and the list offers just the whole span.
    if (!history.serial.empty())
        if (const auto events = history.shown->events(history.serial, form.range.fromMs, form.range.toMs))
            form.splits.assign(events->rbegin(), events->rend());
    form.Compare.Clear();
    form.Compare.AddItem("None: the whole span");
    for (const history::Event& event : form.splits)
        form.Compare.AddItem("At " + UtcText(event.utcMs) + " " + EventWords(event.kind) +
                             (event.detail.empty() ? "" : ": " + event.detail));
    // The picked event is found again by time and kind, since its position in the History window's
    // list says nothing about its place here. Of two matches the later entry wins; without one,
    // entry 0 stays.
    int compared = 0;
    if (form.picked)
        for (std::size_t i = 0; i < form.splits.size(); ++i)
            if (form.splits[i].utcMs == form.picked->utcMs && form.splits[i].kind == form.picked->kind)
                compared = static_cast<int>(i) + 1;
    form.Compare.setListIndexWithoutClick(compared);
    form.Caption(history.serial.empty() ? "Stability" : "Stability of " + SerialText(form));
    Analyse(form);
    form.Show();
}

// Rebuilds the series from nothing: one for the whole range, or two that meet at the event's time.
// The half before goes first, an order the captions and the CSV rely on.
void Analyse(frmStability& form)
{
    form.series.clear();
    if (!form.history.serial.empty()) {
        const int split = form.Compare.ListIndex() - 1;
        if (split < 0 || split >= static_cast<int>(form.splits.size())) {
            form.series.push_back({AnalyseSpan(form, form.range.fromMs, form.range.toMs), FirstSeriesColor});
        } else {
            const std::int64_t atMs = form.splits[static_cast<std::size_t>(split)].utcMs;
            form.series.push_back({AnalyseSpan(form, form.range.fromMs, atMs), FirstSeriesColor});
            form.series.push_back({AnalyseSpan(form, atMs, form.range.toMs), SecondSeriesColor});
        }
    }
    Draw(form);
}

// An index outside shownEvents leaves the earlier pick in place; ShowStability looks for it the
// next time it runs.
void HistoryEvent_Chosen(frmStability& form)
{
    const int index = form.history.Events.ListIndex();
    if (index >= 0 && index < static_cast<int>(form.history.shownEvents.size()))
        form.picked = form.history.shownEvents[static_cast<std::size_t>(index)];
}

// The statistic is an input of the analysis, not a choice among finished results, so a click
// computes the series again.
void Statistic_Click(frmStability& form) { Analyse(form); }
void Compare_Click(frmStability& form) { Analyse(form); }

void ExportCsv_Click(frmStability& form)
{
    if (!form.ExportCsv.Enabled())
        return;
    const std::string statistic(stability::Name(ChosenStatistic(form)));
    const std::string path = form.runtime().SaveFileName(
        {"Export stability as CSV", ExportFileName(SerialText(form), form.history.Span.Text() + " " + statistic, "csv"),
         "CSV files", "csv"});
    if (path.empty())
        return;
    // The path is UTF-8; a narrow path on Windows would be read in the ANSI code page.
    std::ofstream out(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary | std::ios::trunc);
    out << StabilityCsv(form.series);
    // Closing comes before the test because buffered text may be written out only now, and a full
    // disk would otherwise go unnoticed. A file that could not be opened fails the same test.
    out.close();
    if (!out)
        ShowSaveFailure(form, path);
}

// The pointers lead into the form and must not outlive it. PlaceTicks hides labels that have no
// tick, so visibility decides which of them belong to the figure.
std::vector<const ui::Control*> FigureControls(const frmStability& form)
{
    std::vector<const ui::Control*> controls{&form.Source, &form.ValueCaption, &form.Plot, &form.TauCaption,
                                             &form.LegendFirst, &form.LegendFirstLabel};
    if (form.series.size() > 1)
        controls.insert(controls.end(), {&form.LegendSecond, &form.LegendSecondLabel});
    for (const TickLabels* ticks : {&form.ValueTicks, &form.TauTicks})
        for (std::size_t i = 0; i < ticks->size(); ++i)
            if ((*ticks)[i].Visible())
                controls.push_back(&(*ticks)[i]);
    return controls;
}

void ExportPicture_Click(frmStability& form)
{
    if (!form.ExportPicture.Enabled())
        return;
    const std::string extension = form.PictureExtension.empty() ? "png" : form.PictureExtension;
    const std::string statistic(stability::Name(ChosenStatistic(form)));
    const std::string path = form.runtime().SaveFileName(
        {"Export stability as a picture",
         ExportFileName(SerialText(form), form.history.Span.Text() + " " + statistic, extension), "Pictures", extension});
    if (path.empty())
        return;
    const std::vector<const ui::Control*> controls = FigureControls(form);
    const FigureSize size = FigureSizeOf(controls);
    if (!form.SaveFigure({path, controls, size.widthPixels, size.heightPixels}))
        ShowSaveFailure(form, path);
}

}  // namespace history_window
