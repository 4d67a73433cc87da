/*
 * Sends the receiver and output options as their controls stand. Each handler reads its control,
 * checks the send conditions, sends through the unit session and tells the observer only when the
 * session reports no error. A send that is skipped or fails leaves the control as it was set.
 */
#include "handlers/options.h"

#include <cstdint>

#include "handlers/send_conditions.h"
#include "protocol/command_reports.h"
#include "protocol/dynamic_model.h"
#include "window/main_window.h"

namespace handlers {

namespace {

bool CanSendOutputOption(const frmMain& form)
{
    return CanSendCommand(form, true) && protocol::HasOutputOptions(form.state.Firmware);
}

}  // namespace

void dynmodel_Click(frmMain& form)
{
    // Passing false lets the model go out before the scan has finished, which the two output
    // options may not do.
    if (!CanSendCommand(form, false))
        return;
    const std::uint8_t code = protocol::DynamicModelFor(form.dynmodel.ListIndex());
    // Recorded before the send, and kept whatever the send returns.
    form.state.DynamicModelCode = code;
    // The window's own path: also on firmware before 1.07, as the constellations.
    if (form.unit.send(protocol::DynamicModelCommand(code, form.unit.featureLength())) == unit::UnitError::None)
        form.observer->settingSent({.dynamicModel = code});
}

void FLL_Click(frmMain& form)
{
    const bool on = form.FLL.Value() != 0;
    if (CanSendOutputOption(form) && form.unit.setFll(on) == unit::UnitError::None)
        form.observer->settingSent({.fll = on});
    // The focus moves whether or not anything was sent, but only to an enabled box.
    if (form.Out1Freq.Enabled())
        form.Out1Freq.SetFocus();
}

void Out_power_Click(frmMain& form)
{
    const bool low = form.Out_power.Value() != 0;
    if (CanSendOutputOption(form) && form.unit.setLowPower(low) == unit::UnitError::None)
        form.observer->settingSent({.lowPower = low});
}

}  // namespace handlers
