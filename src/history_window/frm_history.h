// frmHistory: the history of a recorded unit, a second window of frmMain on its runtime. Its controls in
// creation order, the stores it reads, the clock it reads "now" from, the unit it shows and the stretch
// the user zoomed into. The procedures that fill it are in history_procedures.h; app/ wires them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/recorder.h"
#include "history/store.h"
#include "history_window/history_view.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/list_view.h"
#include "ui/plot.h"

namespace history_window {

// Labels placed at run time along an axis (its ticks); hidden while unused.
class TickLabels {
public:
    TickLabels(ui::Form& form, const std::string& name, std::size_t count, ui::Alignment alignment);
    std::size_t size() const { return labels_.size(); }
    ui::Label& operator[](std::size_t i) { return *labels_[i]; }
    const ui::Label& operator[](std::size_t i) const { return *labels_[i]; }

private:
    std::vector<std::unique_ptr<ui::Label>> labels_;
};

// A unit the picker offers, and the store its history is read from.
struct UnitChoice {
    std::u16string serial;
    const history::Store* store = nullptr;
    std::int64_t lastSeenMs = 0;
    bool seenNow = false;  // open in the window, or recorded by the monitor, now
};

class frmHistory : public ui::Form {
public:
    frmHistory(ui::Form& owner, history::Store& store, history::Clock clock);

    history::Store& store;        // the user's: the recording switch and deleting act on it
    const history::Store* shown;  // the unit's history is read from it: the user's store unless app/ chose another
    history::Clock clock;
    std::u16string serial;           // the unit shown; empty: none (nothing recorded yet)
    std::vector<UnitChoice> units;   // in the Unit list's order
    std::optional<TimeRange> zoom;   // the stretch zoomed into; none: the whole span
    ColumnLayout drawn;              // the columns shown now, for the pointer's columns

    // What changes only as the grid moves on, kept while the store, the unit and the grid stay: the
    // settled columns (all but the last two), and the span's summary unless an event came meanwhile.
    struct SettledColumns {
        const history::Store* store = nullptr;
        std::u16string serial;
        ColumnLayout layout;
        std::vector<history::Column> columns;
        history::Summary summary;
        std::size_t eventCount = 0;
    } settled;
    std::vector<history::Event> shownEvents;  // the event list's rows, newest first

    ui::Label UnitLabel;
    ui::ComboBox Unit;
    ui::Label SpanLabel;
    ui::ComboBox Span;
    ui::CheckBox Recording;
    ui::CommandButton ExportCsv;
    ui::CommandButton ExportPicture;
    ui::CommandButton DeleteHistory;
    ui::Label Summary;
    ui::CommandButton ZoomIn;
    ui::CommandButton ZoomOut;
    ui::CommandButton WholeSpan;
    ui::CommandButton Stability;  // opens frmStability on the stretch shown
    ui::Label Readout;
    ui::Label BandCaption;
    ui::StatusBand Band;
    ui::Label SatellitesCaption;
    ui::Plot Satellites;
    TickLabels SatellitesTicks;
    ui::Label CnoCaption;
    ui::Plot Cno;
    TickLabels CnoTicks;
    ui::Label DriftCaption;
    ui::Plot Drift;
    TickLabels DriftTicks;
    TickLabels TimeAxis;
    ui::Shape LegendLocked;
    ui::Label LegendLockedLabel;
    ui::Shape LegendLost;
    ui::Label LegendLostLabel;
    ui::Shape LegendAntenna;
    ui::Label LegendAntennaLabel;
    ui::Shape LegendAbsent;
    ui::Label LegendAbsentLabel;
    ui::Shape LegendClipped;
    ui::Label LegendClippedLabel;
    ui::Label EventsCaption;
    ui::ListView Events;
    ui::Timer Refresh;
};

// Pixel columns of the band and the plots: the plots' inner width.
inline constexpr int PlotColumns = 640;
// The plots' inner height in pixels at 15 twips a pixel.
inline constexpr int PlotRows = 98;

}  // namespace history_window
