// The History window's event procedures: each moves values between the store and the controls.
#pragma once

#include <string>
#include <vector>

#include "history_window/frm_history.h"

namespace history_window {

// Lists `units` in the Unit list, keeping the one shown where it is still listed.
void ListUnits(frmHistory& form, std::vector<UnitChoice> units);
// Shows the window on `serial` where it is listed (empty, or not listed: the unit shown before, else the
// unit seen last), at the span chosen last, the whole of it.
void ShowHistory(frmHistory& form, const std::u16string& serial);
// Fills every control from the store for the span chosen (ending now) or the stretch zoomed into. The
// settled columns are read again only when the grid moved on (or the unit or span changed); the last
// column every time.
void Redraw(frmHistory& form);
void Unit_Click(frmHistory& form);
void Span_Click(frmHistory& form);
void Refresh_Timer(frmHistory& form);  // once a second while shown: what was recorded meanwhile
void Recording_Click(frmHistory& form);
void DeleteHistory_Click(frmHistory& form);
void ExportCsv_Click(frmHistory& form);
void ExportPicture_Click(frmHistory& form);
// Zooming: a sweep across a plot's columns, the wheel over one, the buttons, a double click (the whole
// span again), and an event chosen in the list (the time around it).
void Plot_Sweep(frmHistory& form, ui::PlotSweep sweep);
void Plot_Wheel(frmHistory& form, int column, int notches);
void ZoomIn_Click(frmHistory& form);
void ZoomOut_Click(frmHistory& form);
void WholeSpan_Click(frmHistory& form);
void Events_Click(frmHistory& form);
// The pointer over `plot`: the readout says the time and value under it.
void Plot_PointerMove(frmHistory& form, const ui::Plot& plot);
void Form_Unload(frmHistory& form);

// What the picture export draws: the summary, the band, the plots with their ticks and captions, the
// legend (no buttons, no lists); and the size it is drawn at, twice the window's pixels.
struct FigureSize {
    int widthPixels = 0, heightPixels = 0;
};
std::vector<const ui::Control*> FigureControls(const frmHistory& form);
FigureSize DefaultFigureSize(const frmHistory& form);
FigureSize FigureSizeOf(const std::vector<const ui::Control*>& controls);  // twice their pixels

// The columns of the whole span chosen, ending now.
ColumnLayout ShownLayout(const frmHistory& form);
// The plots' quantities in words (their accessible names).
std::string QuantityOf(const frmHistory& form, const ui::Plot& plot);

}  // namespace history_window
