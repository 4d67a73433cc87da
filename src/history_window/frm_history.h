// frmHistory: the history of the open unit, a second window of frmMain on its runtime. Its controls in
// creation order, the store it reads, the clock it reads "now" from and the unit it shows. The
// procedures that fill it are in history_procedures.h; app/ wires them.
#pragma once

#include <cstdint>
#include <string>

#include "history/recorder.h"
#include "history/store.h"
#include "history_window/history_view.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/list_view.h"
#include "ui/plot.h"

namespace history_window {

class frmHistory : public ui::Form {
public:
    frmHistory(ui::Form& owner, history::Store& store, history::Clock clock);

    history::Store& store;
    history::Clock clock;
    std::u16string serial;  // the unit shown; empty: none is open

    // What changes only as the grid moves on, kept while the unit and the grid stay: the settled columns
    // (all but the last two), and the span's summary unless an event came meanwhile.
    struct SettledColumns {
        std::u16string serial;
        ColumnLayout layout;
        std::vector<history::Column> columns;
        history::Summary summary;
        std::size_t eventCount = 0;
    } settled;

    ui::Label SpanLabel;
    ui::ComboBox Span;
    ui::Label UnitLabel;
    ui::CheckBox Recording;
    ui::CommandButton ExportCsv;
    ui::CommandButton ExportPicture;
    ui::CommandButton DeleteHistory;
    ui::Label Summary;
    ui::Label BandCaption;
    ui::StatusBand Band;
    ui::Label SatellitesCaption;
    ui::Label SatellitesTop;
    ui::Label SatellitesBottom;
    ui::Plot Satellites;
    ui::Label CnoCaption;
    ui::Label CnoTop;
    ui::Label CnoBottom;
    ui::Plot Cno;
    ui::Label DriftCaption;
    ui::Label DriftTop;
    ui::Label DriftBottom;
    ui::Plot Drift;
    ui::Label AxisStart;
    ui::Label AxisMiddle;
    ui::Label AxisEnd;
    ui::Shape LegendLocked;
    ui::Label LegendLockedLabel;
    ui::Shape LegendLost;
    ui::Label LegendLostLabel;
    ui::Shape LegendAntenna;
    ui::Label LegendAntennaLabel;
    ui::Shape LegendAbsent;
    ui::Label LegendAbsentLabel;
    ui::ListView Events;
    ui::Timer Refresh;
};

// Pixel columns of the band and the plots: the plots' inner width.
inline constexpr int PlotColumns = 640;

}  // namespace history_window
