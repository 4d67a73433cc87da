#include "window/control_state.h"

#include <initializer_list>

#include "protocol/firmware.h"
#include "window/main_window.h"

namespace window {

namespace {

// Units of a major other than 1 keep the receiver settings usable but never the two output options.
bool LacksReceiverSettings(const AppState& state)
{
    return state.Firmware.major() == 1 && !protocol::HasReceiverSettings(state.Firmware);
}

void ApplyReceiverSettingsRule(frmMain& form, bool enabled)
{
    ui::CheckBox* const boxes[] = {&form.GNSS_GPS, &form.GNSS_SBAS, &form.GNSS_Galileo, &form.GNSS_BeiDou,
                                   &form.GNSS_GLONASS};
    if (LacksReceiverSettings(form.state)) {
        form.dynmodel.Enabled(false);
        form.dynmodel.Clear();
        form.dynmodel_label.Enabled(false);
        for (ui::CheckBox* box : boxes)
            box->Enabled(false);
        // Without Click: the constellation rules must not run and nothing may reach the unit.
        for (ui::CheckBox* box : boxes)
            box->setValueWithoutClick(0);
        return;
    }
    form.dynmodel.Enabled(enabled);
    form.dynmodel_label.Enabled(enabled);
    for (ui::CheckBox* box : boxes)
        box->Enabled(enabled);
}

// What belonged to the unit that is gone.
void ClearUnitValues(frmMain& form)
{
    form.lblProduct.Caption("");
    form.lblManuf.Caption("");
    form.lblVersion.Caption("");
    form.SerNo.Visible(false);
    form.lblSerialNumber.Caption("");
    form.UTC.Caption("");
    form.GPSposition.Caption("");
    form.Status.Caption("");
    form.Out1Freq.Text("");
    form.Sat_average.Height(0);
}

}  // namespace

void SetControlsEnabled(frmMain& form, bool enabled)
{
    if (enabled == form.state.ControlsEnabledState)
        return;
    form.state.ControlsEnabledState = enabled;

    for (ui::Control* control : std::initializer_list<ui::Control*>{
             &form.Label1, &form.Label2, &form.Label3, &form.Label4, &form.Label5, &form.Label12, &form.Label13, &form.lblProduct, &form.lblManuf, &form.UTC, &form.OUT1EN, &form.GPSposition})
        control->Enabled(enabled);
    // The status line is hidden rather than greyed; its caption stays, as it opens the history of the
    // units recorded also while none is open.
    form.Status.Visible(enabled);
    for (ui::Control* control : std::initializer_list<ui::Control*>{&form.Out1Freq, &form.FindFreq,
                                                                     &form.Diagnostics, &form.Factory, &form.PicSat})
        control->Enabled(enabled);
    form.Sat_average.Visible(enabled);

    ApplyReceiverSettingsRule(form, enabled);
    const bool outputOptions = enabled && protocol::HasOutputOptions(form.state.Firmware);
    form.FLL.Enabled(outputOptions);
    form.Out_power.Enabled(outputOptions);

    // No frequency can be set while the output is off.
    if (form.OUT1EN.Value() == 0) {
        form.Out1Freq.Enabled(false);
        form.FindFreq.Enabled(form.Out1Freq.Enabled());
    }

    if (!enabled)
        ClearUnitValues(form);
}

}  // namespace window
