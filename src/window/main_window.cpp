/*
 * Builds the main window from a table of rows: `row` packs the columns of one control,
 * `chartElement` puts a row inside the satellite chart, and the frmMain initialiser list hands the
 * results to the controls. The constructor body then sets what a row has no column for, such as
 * alignment, line ends, colours, names for assistive tools and the Tab order. Positions and sizes
 * are in twips, 1440 to the inch.
 */
#include "window/main_window.h"

namespace window {

namespace {

const ui::Font SansSerif975{"Microsoft Sans Serif", 9.75};
const ui::Font SansSerif135{"Microsoft Sans Serif", 13.5};
const ui::Font SmallFonts675{"Small Fonts", 6.75};

const char* const ClockToolTip = "Click to set your computer local time from GPS";
const char* const SetClockAction = "Set computer clock";
const char* const OpenMapAction = "Open map";

// One row of the control table.
ui::ControlRow row(std::string name, std::string caption, float left, float top, float width, float height,
                    std::optional<ui::Font> font = {}, std::string toolTip = {}, bool enabled = true)
{
    // `parent` and `index` keep their ControlRow defaults here; chartElement fills them in for
    // controls inside the chart. An omitted font stays an empty optional.
    ui::ControlRow declared;
    declared.name = std::move(name);
    declared.caption = std::move(caption);
    declared.left = left;
    declared.top = top;
    declared.width = width;
    declared.height = height;
    declared.font = std::move(font);
    declared.toolTip = std::move(toolTip);
    declared.enabled = enabled;
    return declared;
}

// An element 0 of a control array inside the chart.
ui::ControlRow chartElement(ui::ControlRow declared, ui::Control& picture, int index)
{
    // Sat, CNoLbl and CNoLine are built on the controls given index 0; Sat_average has no such
    // array and passes -1. `declared` is a copy, so the caller's row is not changed.
    declared.parent = &picture;
    declared.index = index;
    return declared;
}

ui::Label& opaque(ui::Label& label)
{
    label.BackStyle(1);
    return label;
}

ui::Label& transparent(ui::Label& label)
{
    label.BackStyle(0);
    return label;
}

}  // namespace

// The control table: name, caption, left, top, width, height (twips), font, tool tip, enabled.
UnitObserver& NoUnitObserver()
{
    // Created at the first call and shared by all callers, so the returned reference stays good
    // until the program ends.
    static UnitObserver none;
    return none;
}

// C++ builds members in the order the class declares them, whatever the order here, so PicSat
// belongs before the elements of its chart, and sat0_, cnoLbl0_ and cnoLine0_ before the arrays
// built on them. The session keeps a reference to `platform`, which must outlive the form. A new
// control has to fit 6780 by 8340: Image2 already reaches 6660 across (4410 + 2250) and 8070 down
// (7500 + 570).
frmMain::frmMain(platform::Platform& platform)
    : ui::Form("KSQ-5528 Tempravox", 6780, 8340, ui::Font{"MS Sans Serif", 9.75}),
      os(platform),
      unit(platform),
      dynmodel(*this, row("dynmodel", "", 1830, 6930, 2000, 360, {}, "Satellite receiver dynamic model", false)),
      GNSS_GLONASS(*this, row("GNSS_GLONASS", "GLONASS", 5040, 6510, 1500, 240, {}, "GLONASS satellite system")),
      GNSS_BeiDou(*this, row("GNSS_BeiDou", "BeiDou", 5040, 6195, 1500, 240, {}, "BeiDou satellite system")),
      GNSS_Galileo(*this, row("GNSS_Galileo", "Galileo", 5040, 5880, 1500, 240, {}, "Galileo satellite system")),
      GNSS_SBAS(*this, row("GNSS_SBAS", "SBAS", 5040, 5565, 1500, 240, {}, "SBAS satellite system")),
      GNSS_GPS(*this, row("GNSS_GPS", "GPS", 5040, 5250, 1500, 240, {}, "GPS satellite system")),
      FLL(*this, row("FLL", "FLL", 210, 4725, 1935, 270, SansSerif975, "Enable better ADEV but lower absolute precision",
                  false)),
      Out_power(*this, row("Out_power", "Low power output", 210, 4305, 1935, 270, SansSerif975,
                        "Reduce OUT power to +1dBm", false)),
      SerNo(*this, row("SerNo", "", 1500, 935, 2385, 360, SansSerif975, "", false)),
      FindFreq(*this, row("FindFreq", "Set frequency", 3100, 3150, 1800, 420, SansSerif975)),
      Out1Freq(*this, row("Out1Freq", "1000000000", 200, 3120, 2500, 480, SansSerif135, "Limits: 1Hz to 1600000000Hz")),
      Factory(*this, row("Factory", "Factory reset", 2310, 7665, 1800, 400, SansSerif975)),
      Diagnostics(*this, row("Diagnostics", "Diagnostics", 200, 7665, 1800, 400, SansSerif975,
                          "Show diagnostics and blink front light")),
      OUT1EN(*this, row("OUT1EN", "Output enabled", 200, 3915, 1935, 270, SansSerif975)),
      Timer(*this, row("Timer", "", 0, 0, 0, 0, {}, {}, false)),
      PicSat(*this, row("PicSat", "", 195, 5250, 4700, 1500, {}, "Satellite signal to noise ratio, dB")),
      sat0_(*this, chartElement(row("Sat", "", 120, 120, 270, 690, {}), PicSat, 0)),
      cnoLbl0_(*this, chartElement(row("CNoLbl", "20", 3750, 120, 150, 150, SmallFonts675), PicSat, 0)),
      cnoLine0_(*this, chartElement(row("CNoLine", "", 0, 0, 0, 0, {}), PicSat, 0)),
      Sat(sat0_),
      CNoLbl(cnoLbl0_),
      CNoLine(cnoLine0_),
      Sat_average(*this, chartElement(row("Sat_average", "", 945, 210, 225, 1065), PicSat, -1)),
      Image2(*this, row("Image2", "", 4410, 7500, 2250, 570)),
      dynmodel_label(*this, row("dynmodel_label", "Dynamic model", 210, 6990, 1500, 270)),
      UTC(*this, row("UTC", "", 1500, 1800, 3430, 270, SansSerif975, ClockToolTip)),
      GPSposition(*this, row("GPSposition", "", 1500, 2205, 3430, 270, SansSerif975, "Click to open Google Maps")),
      Status(*this, row("Status", " No GPS signal", 1500, 2595, 3380, 270, SansSerif975)),
      lblManuf(*this, row("lblManuf", "", 1500, 600, 3540, 270, SansSerif975)),
      lblProduct(*this, row("lblProduct", "", 1500, 210, 3645, 330, SansSerif975)),
      lblVersion(*this, row("lblVersion", "", 1500, 1395, 3430, 270, SansSerif975)),
      Label1(*this, row("Label1", "Hz", 2790, 3240, 390, 270, SansSerif975)),
      lblSerialNumber(*this, row("lblSerialNumber", "S/N", 1500, 1000, 3300, 270, SansSerif975)),
      Label6(*this, row("Label6", "Status", 200, 2600, 1400, 270, SansSerif975)),
      Label3(*this, row("Label3", "Serial number", 200, 1000, 1400, 270, SansSerif975)),
      Label4(*this, row("Label4", "Manufacturer", 200, 600, 1400, 270, SansSerif975)),
      Label5(*this, row("Label5", "Product", 200, 200, 1400, 270, SansSerif975)),
      Label2(*this, row("Label2", "Firmware", 200, 1400, 1400, 270, SansSerif975)),
      Label13(*this, row("Label13", "UTC", 200, 1800, 1400, 270, SansSerif975, ClockToolTip)),
      Label12(*this, row("Label12", "GPS position", 200, 2200, 1400, 270, SansSerif975, "Click to open in Google maps")),
      UnitNotice(*this, row("UnitNotice", "", 1650, 210, 3450, 2655, SansSerif975))
{
    // Initial states beyond the table's columns.
    Out1Freq.MaxLength(15);
    Out1Freq.alignment(ui::Alignment::Center);
    // Ticked without Click, so no click handler runs while the window is still being built. The
    // value matters to SetControlsEnabled, which greys the frequency box and its button while
    // OUT1EN is 0.
    OUT1EN.setValueWithoutClick(1);
    Timer.Interval(100);

    sat0_.FillColor({128, 128, 128});
    cnoLbl0_.alignment(ui::Alignment::Right);
    transparent(cnoLbl0_).ForeColor(ui::Color{64, 64, 64});
    // The row of a line is all zeros because its end points place it: equal Y values make it
    // horizontal, from 0 to 3840 in a chart 4700 wide.
    cnoLine0_.X1(0);
    cnoLine0_.Y1(600);
    cnoLine0_.X2(3840);
    cnoLine0_.Y2(600);
    cnoLine0_.BorderColor({224, 224, 224});
    Sat_average.FillColor({255, 0, 0});
    Sat_average.BorderColor({0, 128, 0});

    for (ui::Label* label : {&UTC, &GPSposition, &lblManuf, &lblProduct, &lblVersion, &lblSerialNumber})
        transparent(*label);
    for (ui::Label* label : {&dynmodel_label, &Label1, &Label6, &Label3, &Label4, &Label5, &Label2, &Label13, &Label12})
        opaque(*label);
    // Set apart from the captions above because it has a back colour of its own, which needs the
    // opaque style to show.
    opaque(Status).BackColor(StatusBackColor);
    GPSposition.WordWrap(true);
    transparent(UnitNotice).WordWrap(true);
    // The notice spans 210 to 2865 (210 + 2655), exactly the rows of the value labels from the top
    // of lblProduct to the bottom of Status (2595 + 270). It starts hidden so that it does not lie
    // over them; moving those rows means resizing it too.
    UnitNotice.Visible(false);

    // For assistive tools and the keyboard: nothing here changes what the window shows.
    Label5.LabelFor(lblProduct);
    Label4.LabelFor(lblManuf);
    Label3.LabelFor(lblSerialNumber);
    // One caption for two controls that share a place: SerNo covers 935 to 1295 and
    // lblSerialNumber 1000 to 1270, both from 1500 across.
    Label3.LabelFor(SerNo);
    Label2.LabelFor(lblVersion);
    Label13.LabelFor(UTC);
    Label12.LabelFor(GPSposition);
    Label6.LabelFor(Status);
    dynmodel_label.LabelFor(dynmodel);
    Out1Freq.AccessibleName("Output frequency in hertz");
    PicSat.AccessibleName("Satellite signal to noise ratio");
    Image2.AccessibleName("Tempravox logo");
    UTC.Action(SetClockAction, 'T');
    // The same action as on UTC but without a letter, so 'T' belongs to one control; Label12
    // follows GPSposition and 'M' in the same way.
    Label13.Action(SetClockAction);
    GPSposition.Action(OpenMapAction, 'M');
    Label12.Action(OpenMapAction);
    Status.live(true);
    UnitNotice.live(true);
    // The order of creation, which is what Tab followed in the window's first toolkit by default.
    TabOrder({&dynmodel, &GNSS_GLONASS, &GNSS_BeiDou, &GNSS_Galileo, &GNSS_SBAS, &GNSS_GPS, &FLL, &Out_power,
              &SerNo, &FindFreq, &Out1Freq, &Factory, &Diagnostics, &OUT1EN});
}

// Puts one space before the text, as the Status row does with " No GPS signal", to keep a value
// off the left edge of its label: "1.07" becomes " 1.07". Empty text gives a single space, not an
// empty caption.
std::string ValueCaption(std::string_view text)
{
    std::string caption(1, ' ');
    caption += text;
    return caption;
}

}  // namespace window
