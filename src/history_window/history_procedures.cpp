#include "history_window/history_procedures.h"

#include <fstream>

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

TimeSpan ShownSpan(const frmHistory& form)
{
    const std::int64_t nowMs = form.clock();
    std::int64_t firstKeptMs = nowMs;
    if (ChosenSpan(form) == SpanChoice::All && !form.serial.empty()) {
        const auto events = form.store.events(form.serial, 0, nowMs);
        if (!events.empty())
            firstKeptMs = events.front().utcMs;
    }
    return SpanEndingAt(ChosenSpan(form), nowMs, firstKeptMs);
}

void Redraw(frmHistory& form)
{
    const TimeSpan span = ShownSpan(form);
    const bool unitOpen = !form.serial.empty();
    std::vector<history::Column> columns;
    if (unitOpen)
        columns = form.store.columns(form.serial, span.fromMs, span.toMs, PlotColumns);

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

    form.AxisStart.Caption(UtcText(span.fromMs));
    form.AxisMiddle.Caption(UtcText(span.fromMs + (span.toMs - span.fromMs) / 2));
    form.AxisEnd.Caption(UtcText(span.toMs));
    form.UnitLabel.Caption(unitOpen ? "S/N " + SerialText(form) : "No unit open");

    std::vector<ui::ListView::Row> rows;
    if (unitOpen) {
        form.Summary.Caption(history::SummaryText(form.store.summary(form.serial, span.fromMs, span.toMs), span.toMs));
        const auto events = form.store.events(form.serial, span.fromMs, span.toMs);
        rows.reserve(events.size());
        // Newest first: what just happened is at the top.
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            rows.push_back(EventRow(*it));
    } else {
        form.Summary.Caption("");
    }
    form.Events.rows(std::move(rows));

    const bool recording = form.store.recordingEnabled();
    form.Recording.setValueWithoutClick(recording ? 1 : 0);
    form.ExportCsv.Enabled(unitOpen);
    form.ExportPicture.Enabled(true);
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
    Redraw(form);
}

void DeleteHistory_Click(frmHistory& form)
{
    if (!form.runtime().Confirm({"History", "Delete the history kept of every unit?\r\nThis cannot be undone."}))
        return;
    if (!form.store.deleteAll())
        form.runtime().MsgBox({"History", "The history could not be deleted."});
    Redraw(form);
}

void ExportCsv_Click(frmHistory& form)
{
    if (form.serial.empty())
        return;
    const TimeSpan span = ShownSpan(form);
    const std::string path = form.runtime().SaveFileName(
        {"Export history as CSV", ExportFileName(SerialText(form), form.Span.Text(), "csv"), "CSV files", "csv"});
    if (path.empty())
        return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    WriteSamplesCsv(out, form.store, form.serial, span.fromMs, span.toMs);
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
