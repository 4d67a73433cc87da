#include "history_window/history_procedures.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include "history_window/csv_export.h"
#include "unit/unit_strings.h"

namespace history_window {

namespace {

SpanChoice ChosenSpan(const frmHistory& form)
{
    const int index = form.Span.ListIndex();
    return index < 0 ? SpanChoice::Day : static_cast<SpanChoice>(index);
}

void FillPlot(ui::Plot& plot, ui::Label& top, ui::Label& bottom, std::vector<ui::PlotColumn> columns, bool fromZero)
{
    const PlotScale scale = ScaleFor(columns, fromZero);
    plot.scale(scale.min, scale.max);
    plot.columns(std::move(columns));
    top.Caption(ScaleText(scale.max));
    bottom.Caption(ScaleText(scale.min));
}

std::string SerialText(const frmHistory& form) { return unit::UnitStringText(form.serial); }

void ShowSaveFailure(frmHistory& form, const std::string& path)
{
    form.runtime().MsgBox({"History", "Could not write " + path});
}

}  // namespace

ColumnLayout ShownLayout(const frmHistory& form)
{
    const std::int64_t nowMs = form.clock();
    std::int64_t firstKeptMs = nowMs;
    if (ChosenSpan(form) == SpanChoice::All && !form.serial.empty()) {
        const auto events = form.shown->events(form.serial, 0, nowMs);
        if (events && !events->empty())
            firstKeptMs = events->front().utcMs;
    }
    return LayOutColumns(ChosenSpan(form), nowMs, firstKeptMs, PlotColumns);
}

namespace {

// The settled columns from the store when the grid moved on, else as kept; then the last two, read
// every time: the recorder commits every few seconds, so the column the grid just left may still gain
// its last seconds.
// Whether the grid moved on (or the store or unit changed) is told through `regridded`.
std::vector<history::Column> ReadColumns(frmHistory& form, const ColumnLayout& layout, bool& regridded)
{
    static_assert(PlotColumns > 2);
    auto& settled = form.settled;
    ColumnLayout grid = layout;
    grid.nowMs = settled.layout.nowMs;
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
    std::vector<history::Column> columns = settled.columns;
    for (const auto& [fromMs, toMs] : {std::pair{previousStartMs, layout.lastStartMs}, std::pair{layout.lastStartMs, layout.nowMs}}) {
        if (const auto live = form.shown->columns(form.serial, fromMs, toMs, 1))
            columns.insert(columns.end(), live->begin(), live->end());
    }
    return columns;
}

}  // namespace

void Redraw(frmHistory& form)
{
    const ColumnLayout layout = ShownLayout(form);
    const bool unitOpen = !form.serial.empty();
    std::vector<history::Column> columns;
    bool regridded = false;
    if (unitOpen)
        columns = ReadColumns(form, layout, regridded);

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
    form.Band.columns(std::move(band));
    FillPlot(form.Satellites, form.SatellitesTop, form.SatellitesBottom, std::move(satellites), true);
    FillPlot(form.Cno, form.CnoTop, form.CnoBottom, std::move(cno), false);
    FillPlot(form.Drift, form.DriftTop, form.DriftBottom, std::move(drift), false);

    form.AxisStart.Caption(UtcText(layout.fromMs));
    form.AxisMiddle.Caption(UtcText(layout.fromMs + (layout.nowMs - layout.fromMs) / 2));
    form.AxisEnd.Caption(UtcText(layout.nowMs));
    form.UnitLabel.Caption(unitOpen ? "S/N " + SerialText(form) : "No unit open");

    std::vector<ui::ListView::Row> rows;
    if (unitOpen) {
        const auto events =
            form.shown->events(form.serial, layout.fromMs, layout.nowMs).value_or(std::vector<history::Event>{});
        // A month's summary reads every minute of it: read again as the grid moves on or an event comes,
        // its "ago" told afresh at every refresh.
        if (regridded || events.size() != form.settled.eventCount) {
            form.settled.summary =
                form.shown->summary(form.serial, layout.nowMs - layout.lengthMs, layout.nowMs).value_or(history::Summary{});
            form.settled.eventCount = events.size();
        }
        form.Summary.Caption(history::SummaryText(form.settled.summary, layout.nowMs));
        rows.reserve(events.size());
        // Newest first: what just happened is at the top.
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            rows.push_back(EventRow(*it));
    } else {
        form.Summary.Caption("");
    }
    form.Events.rows(std::move(rows));

    form.Recording.setValueWithoutClick(form.store.recordingEnabled() ? 1 : 0);
    form.ExportCsv.Enabled(unitOpen);
}

void ShowHistory(frmHistory& form, const std::u16string& serial)
{
    form.serial = serial;
    if (form.Span.ListIndex() < 0)
        form.Span.setListIndexWithoutClick(static_cast<int>(SpanChoice::Day));
    Redraw(form);
    form.Refresh.Enabled(true);
    form.Show();
}

void Span_Click(frmHistory& form) { Redraw(form); }

void Refresh_Timer(frmHistory& form) { Redraw(form); }

void Recording_Click(frmHistory& form)
{
    const bool on = form.Recording.Value() == 1;
    if (!on && !form.runtime().Confirm({"History", "Turning recording off deletes the history kept of every "
                                                    "unit.\r\nTurn recording off?"})) {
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
    const ColumnLayout layout = ShownLayout(form);
    const std::string path = form.runtime().SaveFileName(
        {"Export history as CSV", ExportFileName(SerialText(form), form.Span.Text(), "csv"), "CSV files", "csv"});
    if (path.empty())
        return;
    // The path is UTF-8; a narrow path on Windows would be read in the ANSI code page.
    std::ofstream out(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary | std::ios::trunc);
    WriteSamplesCsv(out, *form.shown, form.serial, layout.fromMs, layout.nowMs);
    out.close();
    if (!out)
        ShowSaveFailure(form, path);
}

void ExportPicture_Click(frmHistory& form)
{
    const std::string extension = form.PictureExtension.empty() ? "png" : form.PictureExtension;
    const std::string path = form.runtime().SaveFileName({"Export history as a picture",
                                                          ExportFileName(SerialText(form), form.Span.Text(), extension),
                                                          "Pictures", extension});
    if (path.empty())
        return;
    if (!form.SavePicture(path))
        ShowSaveFailure(form, path);
}

void Form_Unload(frmHistory& form) { form.Refresh.Enabled(false); }

}  // namespace history_window
