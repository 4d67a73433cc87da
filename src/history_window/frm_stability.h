// frmStability: the stability of the receiver's clock over the span the History window shows, a window
// of frmHistory on its runtime. A statistic against averaging time on log-log axes with its confidence
// bounds as error bars, and optionally the same statistic before and after an event of the span, in
// two colours. The procedures that fill it are in stability_procedures.h; app/ wires them.
#pragma once

#include <optional>
#include <vector>

#include "history/receiver_clock.h"
#include "history_window/frm_history.h"
#include "history_window/stability_view.h"

namespace history_window {

class frmStability : public ui::Form {
public:
    explicit frmStability(frmHistory& history);

    frmHistory& history;  // the unit, the store and the span analysed are the ones it shows
    TimeRange range;                      // the span analysed
    std::vector<history::Event> splits;   // the Compare list's events after its first entry
    std::vector<StabilitySeries> series;  // what the plot shows: one, or before and after the event

    ui::Label StatisticLabel;
    ui::ComboBox Statistic;
    ui::Label CompareLabel;
    ui::ComboBox Compare;
    ui::Label Source;
    ui::Label ValueCaption;
    ui::Plot Plot;
    TickLabels ValueTicks;
    TickLabels TauTicks;
    ui::Label TauCaption;
    ui::Shape LegendFirst;
    ui::Label LegendFirstLabel;
    ui::Shape LegendSecond;
    ui::Label LegendSecondLabel;
    ui::CommandButton ExportCsv;
    ui::CommandButton ExportPicture;
};

// The plot's inner area in pixels.
inline constexpr int StabilityPlotColumns = 640;
inline constexpr int StabilityPlotRows = 300;

}  // namespace history_window
