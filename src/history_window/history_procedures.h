// The History window's event procedures: each moves values between the store and the controls.
#pragma once

#include <string>

#include "history_window/frm_history.h"

namespace history_window {

// Shows the window on `serial` (empty: no unit is open), at the span chosen last.
void ShowHistory(frmHistory& form, const std::u16string& serial);
// Fills every control from the store for the span chosen, ending now. The settled columns are read
// again only when the grid moved on (or the unit or span changed); the last column every time.
void Redraw(frmHistory& form);
void Span_Click(frmHistory& form);
void Refresh_Timer(frmHistory& form);  // once a second while shown: what was recorded meanwhile
void Recording_Click(frmHistory& form);
void DeleteHistory_Click(frmHistory& form);
void ExportCsv_Click(frmHistory& form);
void ExportPicture_Click(frmHistory& form);
void Form_Unload(frmHistory& form);

// The columns of the span the window shows now.
ColumnLayout ShownLayout(const frmHistory& form);

}  // namespace history_window
