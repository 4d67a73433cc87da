// frmMain: the window, its controls (in creation order, named as the procedures name them), its state
// record, the session on the unit it shows and the platform it reaches the machine through. The event
// procedures are free functions taking frmMain&, in handlers/ and app/.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "gnss/ubx_parser.h"
#include "platform/platform.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "unit/unit_session.h"
#include "window/app_state.h"
#include "window/unit_observer.h"

namespace window {

class frmMain : public ui::Form {
public:
    explicit frmMain(platform::Platform& os);

    platform::Platform& os;
    AppState state;
    unit::UnitSession unit;

    // For tools and tests that follow what the window makes of the stream: told after each frame that
    // passed its checksum whether it was a navigation message the window acted on. The window itself
    // installs none.
    std::function<void(frmMain& form, const gnss::UbxFrame& frame, bool actedOn)> UbxMessageHandled;
    // Told what the window does to its unit and hears from it; the program installs the history's.
    UnitObserver* observer = &NoUnitObserver();

    // Controls, in the order the window creates them.
    ui::ComboBox dynmodel;
    ui::CheckBox GNSS_GLONASS;
    ui::CheckBox GNSS_BeiDou;
    ui::CheckBox GNSS_Galileo;
    ui::CheckBox GNSS_SBAS;
    ui::CheckBox GNSS_GPS;
    ui::CheckBox FLL;
    ui::CheckBox Out_power;
    ui::ComboBox SerNo;
    ui::CommandButton FindFreq;
    ui::TextBox Out1Freq;
    ui::CommandButton Factory;
    ui::CommandButton Diagnostics;
    ui::CheckBox OUT1EN;
    ui::Timer Timer;
    ui::PictureBox PicSat;

private:
    ui::Shape sat0_;
    ui::Label cnoLbl0_;
    ui::Line cnoLine0_;

public:
    ui::ControlArray<ui::Shape> Sat;         // the bars; 1 to 31 are created at start-up
    ui::ControlArray<ui::Label> CNoLbl;      // grid captions; 1 to 4 created at start-up
    ui::ControlArray<ui::Line> CNoLine;      // grid lines; 1 to 4 created at start-up
    ui::Shape Sat_average;
    ui::Image Image2;
    ui::Label dynmodel_label;
    ui::Label UTC;
    ui::Label GPSposition;
    ui::Label Status;
    ui::Label lblManuf;
    ui::Label lblProduct;
    ui::Label lblVersion;
    ui::Label Label1;
    ui::Label lblSerialNumber;
    ui::Label Label6;
    ui::Label Label3;
    ui::Label Label4;
    ui::Label Label5;
    ui::Label Label2;
    ui::Label Label13;
    ui::Label Label12;
    // Over the unit's value column, which is blank while no unit is open: why none is. Last, so on top.
    ui::Label UnitNotice;
};

// Value labels (identity, serial number, status, UTC, position) show their text after one space.
std::string ValueCaption(std::string_view text);

// Colours the window uses beyond the toolkit's defaults.
inline constexpr ui::Color StatusBackColor{255, 128, 128};
inline constexpr ui::Color FrequencyInvalidColor{255, 0, 0};
inline constexpr ui::Color FrequencyValidColor{255, 255, 255};
// The frequency box's red, in words.
inline constexpr const char* FrequencyInvalidDescription = "Invalid frequency, not sent";

}  // namespace window
