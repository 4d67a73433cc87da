/*
 * Builds the History window: places its controls in twips, fills the span list and sets fonts,
 * colours and alignment, while the values shown come later from Redraw. The vertical positions
 * form a chain, so a change of PlotHeight moves what lies below and makes the window taller. Two
 * lists set up here are matched by position elsewhere: the span items follow SpanChoice, and the
 * event headings follow the cells EventRow returns. The form keeps a reference to the store, which
 * must therefore outlive it. The refresh timer stays off until ShowHistory starts it.
 */
#include "history_window/frm_history.h"

namespace history_window {

namespace {

const ui::Font SansSerif825{"Microsoft Sans Serif", 8.25};

// Packs one line of the control table into the value a control is built from. Each control made
// this way gets the same font; fields not set here keep the defaults of ControlRow.
ui::ControlRow row(std::string name, std::string caption, float left, float top, float width, float height,
                    std::string toolTip = {})
{
    ui::ControlRow declared;
    declared.name = std::move(name);
    declared.caption = std::move(caption);
    declared.left = left;
    declared.top = top;
    declared.width = width;
    declared.height = height;
    declared.font = SansSerif825;
    declared.toolTip = std::move(toolTip);
    return declared;
}

// Geometry in twips. The plots' inner area is PlotColumns pixels wide inside a one-pixel frame.
constexpr float PlotLeft = 1800;
// 15 twips make one pixel at 96 dpi, and the 2 is the frame's left and right pixel: (640 + 2) * 15
// = 9630. The layout is also asked for PlotColumns columns, so each one gets its own pixel.
constexpr float PlotWidth = (PlotColumns + 2) * 15;
constexpr float PlotHeight = 1230;
constexpr float PlotRight = PlotLeft + PlotWidth;
constexpr float BandTop = 1000;
constexpr float SatellitesY = 1380;
// Each plot starts 90 twips below the one above: 1380 + 1230 + 90 = 2700 here, then 4020 for the
// drift.
constexpr float CnoY = SatellitesY + PlotHeight + 90;
constexpr float DriftY = CnoY + PlotHeight + 90;
constexpr float AxisTop = DriftY + PlotHeight + 30;
constexpr float LegendTop = AxisTop + 300;
constexpr float EventsTop = LegendTop + 330;
// The scale texts end 60 twips left of the plots, so their boxes start at 1140 and reach over the
// captions, which run to 1330. They don't collide because the captions sit between them in height,
// from 450 to 950 of the plot's 1230.
constexpr float ScaleWidth = 600;

}  // namespace

// The control table: name, caption, left, top, width, height (twips), tool tip.
frmHistory::frmHistory(ui::Form& owner, history::Store& store, history::Clock clock)
    : ui::Form("History", PlotRight + 180, EventsTop + 2800, ui::Font{"MS Sans Serif", 8.25}, owner),
      store(store),
      clock(std::move(clock)),
      SpanLabel(*this, row("SpanLabel", "Span", 180, 180, 500, 270)),
      Span(*this, row("Span", "", 700, 120, 1500, 360, "The stretch of time shown, ending now")),
      UnitLabel(*this, row("UnitLabel", "", 2400, 180, 2200, 270)),
      Recording(*this, row("Recording", "Record history", 4700, 165, 1900, 270,
                           "Keep a history of the open unit; turning it off deletes what was kept")),
      ExportCsv(*this, row("ExportCsv", "Export CSV...", 6750, 120, 1450, 360, "Save the samples of the span shown")),
      ExportPicture(*this, row("ExportPicture", "Export picture...", 8300, 120, 1530, 360,
                               "Save this window as a picture")),
      DeleteHistory(*this, row("DeleteHistory", "Delete history...", PlotRight - 1500, 120, 1500, 360,
                               "Delete everything kept of every unit")),
      Summary(*this, row("Summary", "", 180, 600, PlotRight - 180, 300)),
      BandCaption(*this, row("BandCaption", "Status", 180, BandTop, 1400, 270)),
      Band(*this, row("Band", "", PlotLeft, BandTop, PlotWidth, 270, "Locked, signal lost, antenna fault, unit absent")),
      SatellitesCaption(*this, row("SatellitesCaption", "Satellites used", 180, SatellitesY + 450, 1150, 500)),
      SatellitesTop(*this, row("SatellitesTop", "", PlotLeft - ScaleWidth - 60, SatellitesY, ScaleWidth, 240)),
      SatellitesBottom(*this, row("SatellitesBottom", "", PlotLeft - ScaleWidth - 60, SatellitesY + PlotHeight - 240,
                                  ScaleWidth, 240)),
      Satellites(*this, row("Satellites", "", PlotLeft, SatellitesY, PlotWidth, PlotHeight)),
      CnoCaption(*this, row("CnoCaption", "Average C/N0 (dB-Hz)", 180, CnoY + 450, 1150, 500)),
      CnoTop(*this, row("CnoTop", "", PlotLeft - ScaleWidth - 60, CnoY, ScaleWidth, 240)),
      CnoBottom(*this, row("CnoBottom", "", PlotLeft - ScaleWidth - 60, CnoY + PlotHeight - 240, ScaleWidth, 240)),
      Cno(*this, row("Cno", "", PlotLeft, CnoY, PlotWidth, PlotHeight)),
      DriftCaption(*this, row("DriftCaption", "Clock drift in ns/s", 180, DriftY + 450, 1150, 500)),
      DriftTop(*this, row("DriftTop", "", PlotLeft - ScaleWidth - 60, DriftY, ScaleWidth, 240)),
      DriftBottom(*this, row("DriftBottom", "", PlotLeft - ScaleWidth - 60, DriftY + PlotHeight - 240, ScaleWidth,
                             240)),
      Drift(*this, row("Drift", "", PlotLeft, DriftY, PlotWidth, PlotHeight)),
      AxisStart(*this, row("AxisStart", "", PlotLeft, AxisTop, 2400, 240)),
      AxisMiddle(*this, row("AxisMiddle", "", PlotLeft + PlotWidth / 2 - 1200, AxisTop, 2400, 240)),
      AxisEnd(*this, row("AxisEnd", "", PlotRight - 2400, AxisTop, 2400, 240)),
      LegendLocked(*this, row("LegendLocked", "", PlotLeft, LegendTop + 30, 180, 180)),
      LegendLockedLabel(*this, row("LegendLockedLabel", "Locked", PlotLeft + 240, LegendTop, 1200, 240)),
      LegendLost(*this, row("LegendLost", "", PlotLeft + 1500, LegendTop + 30, 180, 180)),
      LegendLostLabel(*this, row("LegendLostLabel", "Signal lost", PlotLeft + 1740, LegendTop, 1200, 240)),
      LegendAntenna(*this, row("LegendAntenna", "", PlotLeft + 3000, LegendTop + 30, 180, 180)),
      LegendAntennaLabel(*this, row("LegendAntennaLabel", "Antenna fault", PlotLeft + 3240, LegendTop, 1400, 240)),
      LegendAbsent(*this, row("LegendAbsent", "", PlotLeft + 4700, LegendTop + 30, 180, 180)),
      LegendAbsentLabel(*this, row("LegendAbsentLabel", "Unit absent or not recorded", PlotLeft + 4940, LegendTop,
                                   2600, 240)),
      Events(*this, row("Events", "", 180, EventsTop, PlotRight - 180, 2620)),
      Refresh(*this, row("Refresh", "", 0, 0, 0, 0))
{
    // The order must stay that of SpanChoice, since ChosenSpan casts the list index straight to
    // it: "24 hours" at index 1 is Day. The text itself also goes into the names offered for
    // exported files.
    for (const char* span : {"1 hour", "24 hours", "7 days", "30 days", "All"})
        Span.AddItem(span);
    // Holds each label the form declares; a label added to the form has to be added here too to
    // look like the rest.
    for (ui::Label* label : {&SpanLabel, &UnitLabel, &Summary, &BandCaption, &SatellitesCaption, &SatellitesTop,
                             &SatellitesBottom, &CnoCaption, &CnoTop, &CnoBottom, &DriftCaption, &DriftTop,
                             &DriftBottom, &AxisStart, &AxisMiddle, &AxisEnd, &LegendLockedLabel, &LegendLostLabel,
                             &LegendAntennaLabel, &LegendAbsentLabel})
        label->BackStyle(0);
    // These captions are too long for their 1150 twips, so their boxes are 500 high to leave room
    // for a second line.
    for (ui::Label* label : {&SatellitesCaption, &CnoCaption, &DriftCaption})
        label->WordWrap(true);
    // Right alignment puts the scale texts against the plots, and ends the last time at the plots'
    // right edge, where the newest column is.
    for (ui::Label* label : {&SatellitesTop, &SatellitesBottom, &CnoTop, &CnoBottom, &DriftTop, &DriftBottom, &AxisEnd})
        label->alignment(ui::Alignment::Right);
    // The box starts 1200 twips, half its width, before the middle of the plot, so the centred
    // text stands under the moment it names.
    AxisMiddle.alignment(ui::Alignment::Center);
    // The same constants BandColor returns, so the legend and the band can't come to differ when a
    // colour is changed.
    const std::pair<ui::Shape*, ui::Color> legend[] = {
        {&LegendLocked, LockedColor}, {&LegendLost, SignalLostColor}, {&LegendAntenna, AntennaFaultColor},
        {&LegendAbsent, AbsentColor}};
    for (const auto& [shape, colour] : legend) {
        shape->FillColor(colour);
        shape->BorderColor({96, 96, 96});
    }
    // The background matches the colour BandColor gives a column for which nothing was recorded.
    Band.BackColor(AbsentColor);
    Satellites.ForeColor({0, 0, 170});
    Cno.ForeColor({0, 110, 140});
    Drift.ForeColor({130, 0, 130});
    // One heading for each cell of EventRow, in its order; the widths add up to 9300 of the list's
    // 11250 twips.
    Events.headings({{"Time (UTC)", 2100}, {"Event", 1700}, {"Duration", 1500}, {"Detail", 4000}});
    Refresh.Interval(1000);
    // Off while no history has been asked for: a tick runs a full Redraw. ShowHistory turns it on
    // and Form_Unload off again.
    Refresh.Enabled(false);
}

}  // namespace history_window
