/*
 * Fills the History window from the stores and answers its events. The handlers change the unit,
 * the span or the zoom on the form and then call Redraw, which reads the columns, events and
 * summary, turns them into plots, ticks, band and rows, and sets which buttons are enabled. Redraw
 * leaves behind what later handlers need: drawn maps pixel columns to times, shownEvents maps list
 * rows to events, and settled keeps finished columns so that the one-second refresh reads little.
 * ShowHistory has to run first, since it picks the unit and span and starts the timer.
 */
#include "history_window/history_procedures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>

#include "history_window/csv_export.h"
#include "unit/unit_strings.h"

namespace history_window {

namespace {

constexpr float TwipsPerPixel = 15;
constexpr float TickLabelHeight = 240;
constexpr float TickLabelWidth = 450;
constexpr float TimeLabelWidth = 1400;

SpanChoice ChosenSpan(const frmHistory& form)
{
    const int index = form.Span.ListIndex();
    return index < 0 ? SpanChoice::Day : static_cast<SpanChoice>(index);
}

std::string SerialText(const frmHistory& form) { return unit::UnitStringText(form.serial); }

void ShowSaveFailure(frmHistory& form, const std::string& path)
{
    form.runtime().MsgBox({"History", "Could not write " + path});
}

// The value ticks beside a plot, each at its grid line's row.
void PlaceValueTicks(const ui::Plot& plot, TickLabels& labels, const PlotScale& scale)
{
    const std::vector<double> ticks = scale.ticks();
    float lastTop = 1e9f;  // of the label placed last, going up from the lowest value
    for (std::size_t i = 0; i < labels.size(); ++i) {
        ui::Label& label = labels[i];
        // The 1 skips the frame pixel, and half the label's height centres it on the line. Row 49
        // gives 15 * 50 - 120 = 630 twips below the plot's top, the label's middle at 750 of 1500;
        // row 97 would give 1350 and is held at 1500 - 240 = 1260. The row of an unused label is a
        // placeholder, as the test below hides it.
        const int row = i < ticks.size() ? ui::PlotRow(ticks[i], scale.min, scale.max, PlotRows) : 0;
        // Beside its grid line, but within the plot's height: the next plot's labels are close by.
        const float top = std::clamp(plot.Top() + TwipsPerPixel * static_cast<float>(1 + row) - TickLabelHeight / 2,
                                     plot.Top(), plot.Top() + plot.Height() - TickLabelHeight);
        // A label that would touch the one below it is left out; its grid line stays.
        if (i >= ticks.size() || top > lastTop - TickLabelHeight) {
            label.Visible(false);
            continue;
        }
        // Only a label that is placed moves lastTop, so the next is measured against the last one
        // visible. After one at 1260, a label at 1100 is left out and one at 1020 or higher up is
        // shown.
        lastTop = top;
        label.Caption(ScaleText(ticks[i]));
        label.Left(plot.Left() - TickLabelWidth - 60);
        label.Top(top);
        label.Width(TickLabelWidth);
        label.Height(TickLabelHeight);
        label.Visible(true);
    }
}

void FillPlot(ui::Plot& plot, TickLabels& ticks, std::vector<ui::PlotColumn> columns, bool fromZero,
              const std::vector<int>& timeGrid)
{
    const PlotScale scale = ScaleFor(columns, fromZero);
    plot.scale(scale.min, scale.max);
    plot.valueGrid(scale.ticks());
    plot.columnGrid(timeGrid);
    plot.columns(std::move(columns));
    PlaceValueTicks(plot, ticks, scale);
}

void PlaceTimeTicks(frmHistory& form, const std::vector<TimeTick>& ticks)
{
    for (std::size_t i = 0; i < form.TimeAxis.size(); ++i) {
        ui::Label& label = form.TimeAxis[i];
        if (i >= ticks.size()) {
            label.Visible(false);
            continue;
        }
        // The labels stand under the Drift plot but serve the three plots, which share left edge
        // and width. Column 320 lies 15 * 321 = 4815 twips from the edge, half of 9630.
        const float x = form.Drift.Left() + TwipsPerPixel * static_cast<float>(1 + ticks[i].column);
        label.Caption(ticks[i].text);
        label.Left(x - TimeLabelWidth / 2);
        label.Top(form.Drift.Top() + form.Drift.Height() + 30);
        label.Width(TimeLabelWidth);
        label.Height(TickLabelHeight);
        label.Visible(true);
    }
}

// The whole span, as the limit of any zoom.
TimeRange WholeRange(const ColumnLayout& layout) { return {layout.fromMs, layout.endMs()}; }

void ZoomTo(frmHistory& form, TimeRange range)
{
    const TimeRange whole = WholeRange(ShownLayout(form));
    // A stretch as long as the whole span or longer drops the zoom, so the window follows the
    // clock again instead of standing still on a fixed range.
    if (range == whole || range.toMs - range.fromMs >= whole.toMs - whole.fromMs)
        form.zoom.reset();
    else
        form.zoom = range;
    Redraw(form);
}

// "over the last 24 hours", or the stretch zoomed into ("between ... and ...").
std::string SpanWords(const frmHistory& form, const ColumnLayout& layout)
{
    // The hour and "All" have words of their own because the list's text would read "over the last
    // 1 hour" or "over the last All".
    if (!form.zoom) {
        switch (ChosenSpan(form)) {
        case SpanChoice::Hour: return "over the last hour";
        case SpanChoice::All: return "over everything kept";
        default: return "over the last " + form.Span.Text();
        }
    }
    return "between " + UtcText(layout.fromMs) + " and " + UtcText(layout.endMs());
}

}  // namespace

// Lays out the whole span ending now and leaves the zoom out of it: Redraw applies the zoom
// itself, and the zoom handlers use this as their limit.
ColumnLayout ShownLayout(const frmHistory& form)
{
    const std::int64_t nowMs = form.clock();
    // The start of what is kept matters for "All" alone, and is the oldest event's time. With no
    // unit, a failed read or no events it stays at now.
    std::int64_t firstKeptMs = nowMs;
    if (ChosenSpan(form) == SpanChoice::All && !form.serial.empty()) {
        const auto events = form.shown->events(form.serial, 0, nowMs);
        if (events && !events->empty())
            firstKeptMs = events->front().utcMs;
    }
    return LayOutColumns(ChosenSpan(form), nowMs, firstKeptMs, PlotColumns);
}

std::string QuantityOf(const frmHistory&, const ui::Plot& plot) { return plot.AccessibleName(); }

namespace {

// The settled columns from the store when the grid moved on, else as kept; then the last two, read
// every time: the recorder commits every few seconds, so the column the grid just left may still gain
// its last seconds.
// Whether the grid moved on (or the store or unit changed) is told through `regridded`.
std::vector<history::Column> ReadColumns(frmHistory& form, const ColumnLayout& layout, bool& regridded)
{
    static_assert(PlotColumns > 2);
    auto& settled = form.settled;
    // nowMs moves on between refreshes while the grid may stay. Taking over the kept nowMs leaves
    // it out of the comparison, which would otherwise find a new grid whenever the clock had
    // moved.
    ColumnLayout grid = layout;
    grid.nowMs = settled.layout.nowMs;
    // The settled part is [fromMs, previousStartMs) in 638 columns, followed by the column before
    // the last and the last one, cut off at now. With columns of 60000 ms and the last starting at
    // 600000, the settled part ends at 540000.
    const std::int64_t previousStartMs = layout.lastStartMs - layout.columnMs;
    regridded = settled.store != form.shown || settled.serial != form.serial || grid != settled.layout ||
                settled.columns.empty();
    if (regridded) {
        settled.store = form.shown;
        settled.serial = form.serial;
        // A failed read leaves none: read again at the next refresh.
        settled.columns = form.shown->columns(form.serial, layout.fromMs, previousStartMs, PlotColumns - 2)
                              .value_or(std::vector<history::Column>{});
    }
    settled.layout = layout;
    // Works on a copy, so the two live columns are not added to the kept ones and repeated at the
    // next refresh.
    std::vector<history::Column> columns = settled.columns;
    for (const auto& [fromMs, toMs] : {std::pair{previousStartMs, layout.lastStartMs}, std::pair{layout.lastStartMs, layout.nowMs}}) {
        if (const auto live = form.shown->columns(form.serial, fromMs, toMs, 1))
            columns.insert(columns.end(), live->begin(), live->end());
    }
    return columns;
}

}  // namespace

void ListUnits(frmHistory& form, std::vector<UnitChoice> units)
{
    std::vector<std::string> items;
    for (const UnitChoice& choice : units)
        items.push_back(unit::UnitStringText(choice.serial) +
                        (choice.seenNow ? "  (seen now)" : "  (last seen " + UtcText(choice.lastSeenMs) + ")"));
    // The list is cleared and refilled only if a text changed, but form.units is replaced in any
    // case: a unit's store can differ while its text is the same.
    const bool same = items == form.Unit.items();
    form.units = std::move(units);
    int index = -1;
    for (std::size_t i = 0; i < form.units.size(); ++i)
        if (form.units[i].serial == form.serial)
            index = static_cast<int>(i);
    if (!same) {
        form.Unit.Clear();
        for (const std::string& item : items)
            form.Unit.AddItem(item);
    }
    // The index is -1 when the unit shown is no longer offered; the form then keeps its serial and
    // store. Otherwise the store is taken from the new choice, as the same unit may now be read
    // from another one.
    form.Unit.setListIndexWithoutClick(index);
    if (index >= 0)
        form.shown = form.units[static_cast<std::size_t>(index)].store;
}

void Redraw(frmHistory& form)
{
    const bool unitShown = !form.serial.empty();
    const ColumnLayout whole = ShownLayout(form);
    const ColumnLayout layout = form.zoom ? LayOutZoom(form.zoom->fromMs, form.zoom->toMs, PlotColumns) : whole;
    // What the pointer read no longer stands where it was.
    if (layout.fromMs != form.drawn.fromMs || layout.columnMs != form.drawn.columnMs || form.serial != form.settled.serial)
        form.Readout.Caption("");
    form.drawn = layout;
    std::vector<history::Column> columns;
    // A zoomed stretch is read in full at each redraw and counts as regridded, so its summary is
    // read too. For the whole span ReadColumns decides.
    bool regridded = form.zoom.has_value();
    if (unitShown)
        columns = form.zoom ? form.shown->columns(form.serial, layout.fromMs, layout.endMs(), PlotColumns)
                                  .value_or(std::vector<history::Column>{})
                            : ReadColumns(form, layout, regridded);

    std::vector<ui::Color> band;
    std::vector<ui::PlotColumn> satellites, cno, drift;
    band.reserve(columns.size());
    satellites.reserve(columns.size());
    cno.reserve(columns.size());
    drift.reserve(columns.size());
    for (const history::Column& column : columns) {
        band.push_back(BandColor(column));
        satellites.push_back(PlotValue(column.satellites));
        cno.push_back(PlotValue(column.cno));
        drift.push_back(PlotValue(column.drift));
    }
    // Has to be worked out before the loop below moves these columns into the plots; it decides
    // whether a picture can be exported.
    const bool anyValue = std::any_of(satellites.begin(), satellites.end(), [](const auto& c) { return c.present; }) ||
                          std::any_of(cno.begin(), cno.end(), [](const auto& c) { return c.present; }) ||
                          std::any_of(drift.begin(), drift.end(), [](const auto& c) { return c.present; });
    const std::vector<TimeTick> ticks = TimeTicks(layout, PlotColumns, form.TimeAxis.size() - 1);
    std::vector<int> timeGrid;
    for (const TimeTick& tick : ticks)
        timeGrid.push_back(tick.column);
    form.Band.columns(std::move(band));

    std::vector<ui::ListView::Row> rows;
    std::vector<history::Event> shownEvents;
    int losses = 0;
    if (unitShown) {
        const std::int64_t fromMs = form.zoom ? layout.fromMs : layout.nowMs - layout.lengthMs;
        const std::int64_t toMs = form.zoom ? layout.endMs() : layout.nowMs;
        const auto events = form.shown->events(form.serial, fromMs, toMs).value_or(std::vector<history::Event>{});
        // A month's summary reads every minute of it: read again as the grid moves on or an event comes,
        // its "ago" told afresh at every refresh.
        if (regridded || events.size() != form.settled.eventCount) {
            form.settled.summary = form.shown->summary(form.serial, fromMs, toMs).value_or(history::Summary{});
            form.settled.eventCount = events.size();
        }
        // LayOutZoom is given no current time, so for a zoom the "ago" is counted from the clock.
        form.Summary.Caption(history::SummaryText(form.settled.summary, form.zoom ? form.clock() : layout.nowMs));
        losses = form.settled.summary.losses;
        rows.reserve(events.size());
        // Newest first: what just happened is at the top.
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            rows.push_back(EventRow(*it));
            shownEvents.push_back(*it);
        }
    } else {
        form.Summary.Caption("Nothing recorded yet: the window records the unit it has open while \"Record "
                             "history\" is ticked.");
    }
    form.Events.rows(std::move(rows));
    form.shownEvents = std::move(shownEvents);

    const std::string span = SpanWords(form, layout);
    const std::pair<ui::Plot*, std::pair<TickLabels*, std::vector<ui::PlotColumn>*>> plots[] = {
        {&form.Satellites, {&form.SatellitesTicks, &satellites}},
        {&form.Cno, {&form.CnoTicks, &cno}},
        {&form.Drift, {&form.DriftTicks, &drift}}};
    for (const auto& [plot, what] : plots) {
        // The description must come first, because FillPlot gets the columns by move and leaves
        // this list without them. Of the three plots, Satellites is the one whose scale is asked
        // to start from zero.
        plot->AccessibleDescription(PlotDescription(QuantityOf(form, *plot), span, *what.second, losses));
        FillPlot(*plot, *what.first, std::move(*what.second), plot == &form.Satellites, timeGrid);
    }
    PlaceTimeTicks(form, ticks);
    // The local band was moved away above, so the colours are read back from the control.
    form.Band.AccessibleDescription(BandDescription(form.Band.columns(), layout));

    form.Caption(unitShown ? "History of " + SerialText(form) : "History");
    // Set without a click, which would otherwise run Recording_Click and, for an empty box, ask
    // about deleting the history.
    form.Recording.setValueWithoutClick(form.store.recordingEnabled() ? 1 : 0);
    form.ExportCsv.Enabled(unitShown);
    form.ExportPicture.Enabled(unitShown && anyValue);
    form.ZoomIn.Enabled(unitShown && layout.lengthMs > ShortestZoomMs);
    form.ZoomOut.Enabled(form.zoom.has_value());
    form.WholeSpan.Enabled(form.zoom.has_value());
    form.Stability.Enabled(unitShown);
}

void ShowHistory(frmHistory& form, const std::u16string& serial)
{
    const auto listed = [&form](const std::u16string& wanted) {
        return std::find_if(form.units.begin(), form.units.end(),
                            [&wanted](const UnitChoice& choice) { return choice.serial == wanted; });
    };
    // Tries the unit asked for, then the one already shown, then the one seen last. With no units
    // max_element returns end, so the serial is cleared and Redraw shows the "Nothing recorded
    // yet" text.
    auto chosen = listed(serial);
    if (chosen == form.units.end())
        chosen = listed(form.serial);
    if (chosen == form.units.end())
        chosen = std::max_element(form.units.begin(), form.units.end(),
                                  [](const UnitChoice& a, const UnitChoice& b) { return a.lastSeenMs < b.lastSeenMs; });
    if (chosen != form.units.end()) {
        form.serial = chosen->serial;
        form.shown = chosen->store;
        form.Unit.setListIndexWithoutClick(static_cast<int>(chosen - form.units.begin()));
    } else {
        form.serial.clear();
    }
    if (form.Span.ListIndex() < 0)
        form.Span.setListIndexWithoutClick(static_cast<int>(SpanChoice::Day));
    form.zoom.reset();
    // Drawn before it is shown, so the window does not open with empty plots, and the timer starts
    // on a form that has its unit and span.
    Redraw(form);
    form.Refresh.Enabled(true);
    form.Show();
}

void Unit_Click(frmHistory& form)
{
    const int index = form.Unit.ListIndex();
    if (index < 0 || index >= static_cast<int>(form.units.size()))
        return;
    const UnitChoice& choice = form.units[static_cast<std::size_t>(index)];
    form.serial = choice.serial;
    form.shown = choice.store;
    form.zoom.reset();
    Redraw(form);
}

void Span_Click(frmHistory& form)
{
    form.zoom.reset();
    Redraw(form);
}

// A zoomed stretch lies in the past and stays as it is; the whole span moves on with the clock.
void Refresh_Timer(frmHistory& form)
{
    if (!form.zoom)
        Redraw(form);
}

void Recording_Click(frmHistory& form)
{
    // The box has already changed when this runs, so a refusal has to put the tick back. Turning
    // recording on asks nothing.
    const bool on = form.Recording.Value() == 1;
    if (!on && !form.runtime().Confirm({"History", "Turning recording off deletes the history kept of every unit "
                                                    "and records nothing more until it is turned on "
                                                    "again.\r\nTurn recording off?"})) {
        form.Recording.setValueWithoutClick(1);
        return;
    }
    form.store.setRecordingEnabled(on);
    form.settled = {};  // turned off, the store deleted what it kept
    Redraw(form);
}

void DeleteHistory_Click(frmHistory& form)
{
    if (!form.runtime().Confirm({"History", "Delete the history kept of every unit?\r\nThis cannot be undone."}))
        return;
    if (!form.store.deleteAll())
        form.runtime().MsgBox({"History", "The history could not be deleted."});
    form.settled = {};
    Redraw(form);
}

void ExportCsv_Click(frmHistory& form)
{
    if (form.serial.empty())
        return;
    // Copied before the dialog, so a refresh while it is open does not shift the stretch that is
    // written.
    const ColumnLayout layout = form.drawn;
    const std::string path = form.runtime().SaveFileName(
        {"Export history as CSV", ExportFileName(SerialText(form), form.Span.Text(), "csv"), "CSV files", "csv"});
    if (path.empty())
        return;
    // The path is UTF-8; a narrow path on Windows would be read in the ANSI code page.
    std::ofstream out(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary | std::ios::trunc);
    // The last column can end after now, so the export stops at the earlier of the two.
    WriteSamplesCsv(out, *form.shown, form.serial, layout.fromMs, std::min(layout.endMs(), form.clock()));
    // Closing writes out what is still buffered, so the stream is tested after it: that catches a
    // file that did not open, a failed write and a failure in the final flush.
    out.close();
    if (!out)
        ShowSaveFailure(form, path);
}

std::vector<const ui::Control*> FigureControls(const frmHistory& form)
{
    std::vector<const ui::Control*> controls{&form.Summary,       &form.BandCaption,       &form.Band,
                                             &form.SatellitesCaption, &form.Satellites, &form.CnoCaption,
                                             &form.Cno,           &form.DriftCaption,      &form.Drift,
                                             &form.LegendLocked,  &form.LegendLockedLabel, &form.LegendLost,
                                             &form.LegendLostLabel, &form.LegendAntenna, &form.LegendAntennaLabel,
                                             &form.LegendAbsent,  &form.LegendAbsentLabel, &form.LegendClipped,
                                             &form.LegendClippedLabel};
    // Hidden labels are left out, as they would be at an old place or at 0,0 and stretch the
    // bounds FigureSizeOf works out.
    for (const TickLabels* ticks : {&form.SatellitesTicks, &form.CnoTicks, &form.DriftTicks, &form.TimeAxis})
        for (std::size_t i = 0; i < ticks->size(); ++i)
            if ((*ticks)[i].Visible())
                controls.push_back(&(*ticks)[i]);
    return controls;
}

FigureSize DefaultFigureSize(const frmHistory& form) { return FigureSizeOf(FigureControls(form)); }

FigureSize FigureSizeOf(const std::vector<const ui::Control*>& controls)
{
    // Starts inside out so that the first control sets the four bounds; an empty list would give a
    // negative size. Controls spanning 180 to 11430 twips give 2 * 11250 / 15 = 1500 pixels.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const ui::Control* control : controls) {
        left = std::min(left, control->Left());
        top = std::min(top, control->Top());
        right = std::max(right, control->Left() + control->Width());
        bottom = std::max(bottom, control->Top() + control->Height());
    }
    // Twice the window's own pixels: sharp on a page or a slide.
    return {static_cast<int>(std::lround(2 * (right - left) / TwipsPerPixel)),
            static_cast<int>(std::lround(2 * (bottom - top) / TwipsPerPixel))};
}

void ExportPicture_Click(frmHistory& form)
{
    if (!form.ExportPicture.Enabled())
        return;
    const std::string extension = form.PictureExtension.empty() ? "png" : form.PictureExtension;
    const std::string path = form.runtime().SaveFileName({"Export history as a picture",
                                                          ExportFileName(SerialText(form), form.Span.Text(), extension),
                                                          "Pictures", extension});
    if (path.empty())
        return;
    const FigureSize size = DefaultFigureSize(form);
    if (!form.SaveFigure({path, FigureControls(form), size.widthPixels, size.heightPixels}))
        ShowSaveFailure(form, path);
}

void Plot_Sweep(frmHistory& form, ui::PlotSweep sweep)
{
    if (form.serial.empty())
        return;
    ZoomTo(form, SweptRange(form.drawn, sweep.first, sweep.last));
}

void Plot_Wheel(frmHistory& form, int column, int notches)
{
    if (form.serial.empty() || notches == 0)
        return;
    // Positive notches zoom in and negative ones out, as the two buttons below use it. The limit
    // is the whole span as of now, not as last drawn.
    ZoomTo(form, WheelRange(form.drawn, column, notches, WholeRange(ShownLayout(form))));
}

void ZoomIn_Click(frmHistory& form) { Plot_Wheel(form, PlotColumns / 2, 1); }

void ZoomOut_Click(frmHistory& form) { Plot_Wheel(form, PlotColumns / 2, -1); }

void WholeSpan_Click(frmHistory& form)
{
    form.zoom.reset();
    Redraw(form);
}

void Events_Click(frmHistory& form)
{
    const int index = form.Events.ListIndex();
    if (index < 0 || index >= static_cast<int>(form.shownEvents.size()))
        return;
    const ColumnLayout whole = ShownLayout(form);
    ZoomTo(form, AroundEvent(form.shownEvents[static_cast<std::size_t>(index)].utcMs, whole.lengthMs,
                             WholeRange(whole)));
}

void Plot_PointerMove(frmHistory& form, const ui::Plot& plot)
{
    const int column = plot.PointerColumn();
    // The pointer may be off the plot, or over a pixel column for which no data was read.
    if (column < 0 || column >= static_cast<int>(plot.columns().size())) {
        form.Readout.Caption("");
        return;
    }
    // The middle of the column: with columns of 60000 ms, column 10 is 600000 + 30000 = 630000 ms
    // after fromMs.
    const std::int64_t atMs = form.drawn.fromMs + column * form.drawn.columnMs + form.drawn.columnMs / 2;
    form.Readout.Caption(ReadoutText(atMs, QuantityOf(form, plot), plot.valueAt(plot.PointerRow(), plot.PointerHeight()),
                                     plot.columns()[static_cast<std::size_t>(column)]));
}

void Form_Unload(frmHistory& form) { form.Refresh.Enabled(false); }

}  // namespace history_window
