// Control-state rules: the disabled window, the firmware classes and the output coupling.
#include <gtest/gtest.h>

#include "platform/null_platform.h"
#include "window/control_state.h"
#include "window/main_window.h"

namespace {

// The window as start-up leaves it: disabled by a first call that applies the whole disabled state.
class ControlState : public testing::Test {
protected:
    ControlState()
    {
        form.state.ScanFinished = true;
        // The flag has to say enabled here, or the call with false would count as no change and
        // clear nothing, as RepeatedCallChangesNothing shows.
        form.state.ControlsEnabledState = true;
        window::SetControlsEnabled(form, false);
    }

    platform::NullPlatform os;
    // Built from os, so os has to stay declared above it: members are constructed in declaration
    // order and destroyed in reverse.
    window::frmMain form{os};

    std::vector<ui::CheckBox*> gnssBoxes()
    {
        return {&form.GNSS_GPS, &form.GNSS_SBAS, &form.GNSS_Galileo, &form.GNSS_BeiDou, &form.GNSS_GLONASS};
    }
    // Controls that follow the enabled flag in every firmware class tested; dynmodel, its label,
    // the GNSS boxes, FLL and Out_power are left out because their state depends on the ClassRow.
    // Out1Freq and FindFreq also depend on OUT1EN, so FirmwareClass relies on that box not being
    // off in the fixture.
    std::vector<ui::Control*> unitControls()
    {
        return {&form.Label1, &form.Label2,  &form.Label3,     &form.Label4,   &form.Label5,
                &form.Label12, &form.Label13, &form.lblProduct, &form.lblManuf, &form.UTC,         &form.OUT1EN,
                &form.GPSposition, &form.Out1Freq, &form.FindFreq, &form.Diagnostics, &form.Factory, &form.PicSat};
    }
};

// The fixture has made start-up's first call.
TEST_F(ControlState, FirstDisabledCallClearsEverythingOfTheUnit)
{
    for (ui::Control* control : unitControls())
        EXPECT_FALSE(control->Enabled()) << control->Name();
    EXPECT_FALSE(form.Status.Visible());
    EXPECT_TRUE(form.Label6.Enabled()) << "the status line's caption opens the history";
    EXPECT_FALSE(form.Sat_average.Visible());
    EXPECT_FALSE(form.SerNo.Visible());
    for (ui::Label* label : {&form.lblProduct, &form.lblManuf, &form.lblVersion, &form.lblSerialNumber, &form.UTC,
                             &form.GPSposition, &form.Status})
        EXPECT_EQ(label->Caption(), "") << label->Name();
    EXPECT_EQ(form.Out1Freq.Text(), "");
    EXPECT_EQ(form.Sat_average.Height(), 0);
}

// A failed reconnection every 100 ms must not hide the list the scan has shown again.
TEST_F(ControlState, RepeatedCallChangesNothing)
{
    // Each value set here differs from what the first disabled call left (hidden, empty), so a
    // second clearing would fail the checks below.
    form.SerNo.Visible(true);
    form.lblSerialNumber.Caption(" TVX0");
    form.Status.Caption(" No GPS signal");
    window::SetControlsEnabled(form, false);
    EXPECT_TRUE(form.SerNo.Visible());
    EXPECT_EQ(form.lblSerialNumber.Caption(), " TVX0");
    EXPECT_EQ(form.Status.Caption(), " No GPS signal");
}

struct ClassRow {
    const char* legend;
    std::int16_t major, minor;
    bool receiverSettings;  // dynmodel, its label and the GNSS boxes follow the flag and keep their values
    bool outputOptions;     // FLL and Out_power follow the flag
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in ClassRow's namespace;
// without it a failing row is printed as raw bytes.
void PrintTo(const ClassRow& row, std::ostream* out) { *out << row.legend; }

class FirmwareClass : public ControlState, public testing::WithParamInterface<ClassRow> {};

TEST_P(FirmwareClass, DecidesWhichSettingsAreUsable)
{
    const ClassRow& row = GetParam();
    // Major goes in the high byte and minor in the low one: 1.07 becomes 0x0107, and 1.0A, whose
    // minor is 10, becomes 0x010A.
    form.state.Firmware = {static_cast<std::uint16_t>(row.major << 8 | row.minor)};
    for (const char* entry : {"Stationary", "Portable", "Airborne"})
        form.dynmodel.AddItem(entry);
    int clicks = 0;
    for (ui::CheckBox* box : gnssBoxes()) {
        // Checked beforehand, so that a box cleared by the firmware rule is seen going from 1 to
        // 0.
        box->setValueWithoutClick(1);
        box->Click = [&clicks] { ++clicks; };
    }

    window::SetControlsEnabled(form, true);

    for (ui::Control* control : unitControls())
        EXPECT_TRUE(control->Enabled()) << control->Name();
    EXPECT_TRUE(form.Status.Visible());
    EXPECT_TRUE(form.Sat_average.Visible());
    EXPECT_EQ(form.dynmodel.Enabled(), row.receiverSettings);
    EXPECT_EQ(form.dynmodel_label.Enabled(), row.receiverSettings);
    EXPECT_EQ(form.dynmodel.ListCount(), row.receiverSettings ? 3 : 0);
    for (ui::CheckBox* box : gnssBoxes()) {
        EXPECT_EQ(box->Enabled(), row.receiverSettings) << box->Name();
        EXPECT_EQ(box->Value(), row.receiverSettings ? 1 : 0) << box->Name();
    }
    // The unchecking by the firmware rule runs no constellation rule.
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(form.FLL.Enabled(), row.outputOptions);
    EXPECT_EQ(form.Out_power.Enabled(), row.outputOptions);

    window::SetControlsEnabled(form, false);
    EXPECT_FALSE(form.dynmodel.Enabled());
    EXPECT_FALSE(form.FLL.Enabled());
    for (ui::CheckBox* box : gnssBoxes())
        EXPECT_FALSE(box->Enabled()) << box->Name();
}

// 1.05, 1.06, 1.07 and 2.05 cover the four combinations of the two flags. 0.09 has a higher minor
// than 1.06 and still no output options, so the minor alone does not decide them.
INSTANTIATE_TEST_SUITE_P(Firmware, FirmwareClass,
                         testing::Values(ClassRow{"1.05", 1, 5, false, false}, ClassRow{"1.06", 1, 6, false, true},
                                         ClassRow{"1.07", 1, 7, true, true}, ClassRow{"1.0A", 1, 10, true, true},
                                         ClassRow{"2.05", 2, 5, true, false}, ClassRow{"0.09", 0, 9, true, false}));

TEST_F(ControlState, OutputOffKeepsTheFrequencyControlsDisabled)
{
    // FirmwareClass finds Out1Freq and FindFreq enabled with this version, so here it is the
    // unchecked output box that keeps them disabled.
    form.state.Firmware = {0x0107};
    form.OUT1EN.setValueWithoutClick(0);
    window::SetControlsEnabled(form, true);
    EXPECT_TRUE(form.OUT1EN.Enabled());
    EXPECT_FALSE(form.Out1Freq.Enabled());
    EXPECT_FALSE(form.FindFreq.Enabled());
}

}  // namespace
