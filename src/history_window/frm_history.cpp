/*
 * Builds the History window: lays out the controls in twips, from constants that chain down the
 * window, and sets the captions, colours and accessible names. The Form base is built first, then
 * the members in the order the class declares them, as the controls take the form in their
 * constructors. The tick labels start hidden and without a size, and the plots, band and event
 * list get no data here; ShowHistory and Redraw fill and place them later. The list order and
 * names set here are read back there, so the two sides must be changed together.
 */
#include "history_window/frm_history.h"

#include <tuple>

namespace history_window {

namespace {

const ui::Font SansSerif825{"Microsoft Sans Serif", 8.25};

// Collects a control's declaration in the one font these controls share. The numbers are left,
// top, width and height in that order, all floats, so the compiler does not catch two that are
// swapped.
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

// Geometry in twips. The plots' inner area is PlotColumns by PlotRows pixels inside a one-pixel frame.
constexpr float PlotLeft = 1800;
// The added 2 is the frame, one pixel at either side, at 15 twips a pixel: (640 + 2) * 15 = 9630
// wide and (98 + 2) * 15 = 1500 high. PlaceValueTicks and PlaceTimeTicks rely on the same frame
// and pixel size.
constexpr float PlotWidth = (PlotColumns + 2) * 15;
constexpr float PlotHeight = (PlotRows + 2) * 15;
constexpr float PlotRight = PlotLeft + PlotWidth;
constexpr float ZoomTop = 930;
constexpr float BandTop = 1380;
constexpr float SatellitesY = 1770;
// These tops are chained, so a change of PlotRows moves whatever lies below. With plots 1500 high,
// Cno stands at 1770 + 1500 + 120 = 3390, Drift at 5010, the axis at 6540, the legend at 6840 and
// the events at 7200.
constexpr float CnoY = SatellitesY + PlotHeight + 120;
constexpr float DriftY = CnoY + PlotHeight + 120;
constexpr float AxisTop = DriftY + PlotHeight + 30;
constexpr float LegendTop = AxisTop + 300;
constexpr float EventsTop = LegendTop + 360;
constexpr float CaptionWidth = 1080;

}  // namespace

TickLabels::TickLabels(ui::Form& form, const std::string& name, std::size_t count, ui::Alignment alignment)
{
    // The labels are named from the prefix and index, SatellitesTick0 to SatellitesTick7 say.
    // Position and size stay zero here, since the placing code sets them before it shows a label.
    for (std::size_t i = 0; i < count; ++i) {
        ui::ControlRow declared = row(name + std::to_string(i), "", 0, 0, 0, 0);
        declared.visible = false;
        // Held by pointer, a label stays at one address while the vector grows, so references to
        // it remain valid.
        auto& label = *labels_.emplace_back(std::make_unique<ui::Label>(form, declared));
        label.BackStyle(0);
        label.alignment(alignment);
    }
}

// The control table: name, caption, left, top, width, height (twips), tool tip.
frmHistory::frmHistory(ui::Form& owner, history::Store& store, history::Clock clock)
    : ui::Form("History", PlotRight + 180, EventsTop + 2700, ui::Font{"MS Sans Serif", 8.25}, owner),
      store(store),
      shown(&store),
      clock(std::move(clock)),
      UnitLabel(*this, row("UnitLabel", "Unit", 180, 180, 420, 270)),
      Unit(*this, row("Unit", "", 600, 120, 2500, 360, "Every unit recorded, the time it was last seen")),
      SpanLabel(*this, row("SpanLabel", "Span", 3250, 180, 450, 270)),
      Span(*this, row("Span", "", 3700, 120, 1300, 360, "The stretch of time shown, ending now")),
      Recording(*this, row("Recording", "Record history", 5150, 165, 1700, 270,
                           "Record the open unit; turning it off deletes the history kept of every unit")),
      ExportCsv(*this, row("ExportCsv", "Export CSV...", 6900, 120, 1300, 360, "Save the samples of the span shown")),
      ExportPicture(*this, row("ExportPicture", "Export picture...", 8300, 120, 1530, 360,
                               "Save the plots, the status band and the summary as a picture")),
      DeleteHistory(*this, row("DeleteHistory", "Delete history...", PlotRight - 1500, 120, 1500, 360,
                               "Delete everything kept of every unit")),
      Summary(*this, row("Summary", "", 180, 600, PlotRight - 180, 270)),
      ZoomIn(*this, row("ZoomIn", "Zoom &in", 180, ZoomTop, 1050, 360,
                        "Show the middle half of the stretch (or drag across a plot, or turn the wheel)")),
      ZoomOut(*this, row("ZoomOut", "Zoom &out", 1300, ZoomTop, 1050, 360, "Show twice the stretch")),
      WholeSpan(*this, row("WholeSpan", "&Whole span", 2420, ZoomTop, 1250, 360,
                           "Back to the whole span (or double-click a plot)")),
      Stability(*this, row("Stability", "&Stability...", 3800, ZoomTop, 1250, 360,
                           "The stability of the receiver's clock over the stretch shown (Allan deviation and its kin)")),
      Readout(*this, row("Readout", "", 5200, ZoomTop + 60, PlotRight - 5200, 270)),
      BandCaption(*this, row("BandCaption", "Status", 180, BandTop, CaptionWidth, 270)),
      Band(*this, row("Band", "", PlotLeft, BandTop, PlotWidth, 270, "Locked, signal lost, antenna fault, unit absent")),
      SatellitesCaption(*this, row("SatellitesCaption", "Satellites used", 180, SatellitesY + 450, CaptionWidth, 500)),
      Satellites(*this, row("Satellites", "", PlotLeft, SatellitesY, PlotWidth, PlotHeight)),
      SatellitesTicks(*this, "SatellitesTick", 8, ui::Alignment::Right),
      CnoCaption(*this, row("CnoCaption", "Mean C/N0\n(dB-Hz)", 180, CnoY + 450, CaptionWidth, 500)),
      Cno(*this, row("Cno", "", PlotLeft, CnoY, PlotWidth, PlotHeight)),
      CnoTicks(*this, "CnoTick", 8, ui::Alignment::Right),
      DriftCaption(*this, row("DriftCaption", "Clock drift\n(ns/s)", 180, DriftY + 450, CaptionWidth, 500)),
      Drift(*this, row("Drift", "", PlotLeft, DriftY, PlotWidth, PlotHeight)),
      DriftTicks(*this, "DriftTick", 8, ui::Alignment::Right),
      TimeAxis(*this, "TimeTick", 9, ui::Alignment::Center),
      LegendLocked(*this, row("LegendLocked", "", PlotLeft, LegendTop + 30, 180, 180)),
      LegendLockedLabel(*this, row("LegendLockedLabel", "Locked", PlotLeft + 240, LegendTop, 1000, 240)),
      LegendLost(*this, row("LegendLost", "", PlotLeft + 1300, LegendTop + 30, 180, 180)),
      LegendLostLabel(*this, row("LegendLostLabel", "Signal lost", PlotLeft + 1540, LegendTop, 1100, 240)),
      LegendAntenna(*this, row("LegendAntenna", "", PlotLeft + 2700, LegendTop + 30, 180, 180)),
      LegendAntennaLabel(*this, row("LegendAntennaLabel", "Antenna fault", PlotLeft + 2940, LegendTop, 1200, 240)),
      LegendAbsent(*this, row("LegendAbsent", "", PlotLeft + 4200, LegendTop + 30, 180, 180)),
      LegendAbsentLabel(*this, row("LegendAbsentLabel", "Unit absent or not recorded", PlotLeft + 4440, LegendTop,
                                   2300, 240)),
      LegendClipped(*this, row("LegendClipped", "", PlotLeft + 6800, LegendTop + 30, 180, 180)),
      LegendClippedLabel(*this, row("LegendClippedLabel", "Beyond the scale", PlotLeft + 7040, LegendTop, 2000, 240)),
      EventsCaption(*this, row("EventsCaption", "Events, newest first (choose one to see the time around it)", 180,
                               EventsTop, PlotRight - 180, 240)),
      Events(*this, row("Events", "", 180, EventsTop + 270, PlotRight - 180, 2350)),
      Refresh(*this, row("Refresh", "", 0, 0, 0, 0))
{
    // ChosenSpan casts the list index straight to SpanChoice, so these items must keep the enum's
    // order. The text is used too: it ends "over the last 7 days" and goes into the export's file
    // name.
    for (const char* span : {"1 hour", "24 hours", "7 days", "30 days", "All"})
        Span.AddItem(span);
    for (ui::Label* label : {&UnitLabel, &SpanLabel, &Summary, &Readout, &BandCaption, &SatellitesCaption, &CnoCaption,
                             &DriftCaption, &LegendLockedLabel, &LegendLostLabel, &LegendAntennaLabel,
                             &LegendAbsentLabel, &LegendClippedLabel, &EventsCaption})
        label->BackStyle(0);
    // These captions stand in a narrow column, 1080 twips wide, in boxes 500 high against 270 for
    // the one-line labels, to take a second line.
    for (ui::Label* label : {&SatellitesCaption, &CnoCaption, &DriftCaption})
        label->WordWrap(true);
    UnitLabel.LabelFor(Unit);
    SpanLabel.LabelFor(Span);
    BandCaption.LabelFor(Band);
    SatellitesCaption.LabelFor(Satellites);
    CnoCaption.LabelFor(Cno);
    DriftCaption.LabelFor(Drift);
    EventsCaption.LabelFor(Events);
    Readout.live(true);
    // What an assistive tool reads: the swatches by their colour and meaning, the plots and the band by
    // their quantity (their descriptions say what they show, kept by Redraw).
    const std::tuple<ui::Shape*, ui::Color, const char*> legend[] = {
        {&LegendLocked, LockedColor, "Green: locked"},
        {&LegendLost, SignalLostColor, "Red: signal lost"},
        {&LegendAntenna, AntennaFaultColor, "Orange: antenna fault"},
        {&LegendAbsent, AbsentColor, "Grey: unit absent or not recorded"},
        {&LegendClipped, Drift.ClipColor(), "Black cap: a value beyond the scale"}};
    // The last swatch asks the Drift plot for its clip colour, so the legend follows the plot if
    // that colour changes.
    for (const auto& [shape, colour, words] : legend) {
        shape->FillColor(colour);
        shape->BorderColor({96, 96, 96});
        shape->AccessibleName(words);
    }
    // QuantityOf reads a plot's name back for the readout and the plot's description, so a change
    // to these strings shows up in both.
    Band.AccessibleName("Status");
    Satellites.AccessibleName("Satellites used");
    Cno.AccessibleName("Mean C/N0 (dB-Hz)");
    Drift.AccessibleName("Clock drift (ns/s)");
    Band.BackColor(AbsentColor);
    Satellites.ForeColor({0, 0, 170});
    Cno.ForeColor({0, 110, 140});
    Drift.ForeColor({130, 0, 130});
    // The widths add up to 10600 twips, within the list's 11250 (PlotRight - 180).
    Events.headings({{"Time (UTC)", 1900}, {"Event", 1900}, {"Duration", 1300}, {"Detail", 5500}});
    Refresh.Interval(1000);
    // The timer stays off until ShowHistory has drawn the window once, and Form_Unload turns it
    // off again, so an unloaded window does not go on reading the store every second.
    Refresh.Enabled(false);
}

}  // namespace history_window
