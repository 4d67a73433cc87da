// The stability window's event procedures: the analysis of the History window's span, the statistic
// and the comparison chosen, and the exports.
#pragma once

#include <vector>

#include "history_window/frm_stability.h"

namespace history_window {

// Shows the window on the unit and the span the History window shows now: its events in the Compare
// list, the statistic chosen last, compared at the event chosen last in the History window's list
// where it is in the span (else not compared).
void ShowStability(frmStability& form);
// An event chosen in the History window's list (before the window zooms around it).
void HistoryEvent_Chosen(frmStability& form);
// Analyses the span again (the whole of it, or before and after the event chosen) and draws it.
void Analyse(frmStability& form);
void Statistic_Click(frmStability& form);
void Compare_Click(frmStability& form);
void ExportCsv_Click(frmStability& form);
void ExportPicture_Click(frmStability& form);

// The statistic chosen.
stability::Statistic ChosenStatistic(const frmStability& form);
// What the picture export draws: everything but the pickers and the buttons.
std::vector<const ui::Control*> FigureControls(const frmStability& form);

}  // namespace history_window
