#include "protocol/options.h"

#include <cstdint>

#include "window/main_window.h"
#include "window/firmware_classes.h"
#include "protocol/command_reports.h"
#include "protocol/dynamic_model.h"

namespace protocol {

namespace {

// Commands 11 (FLL) and 13 (low power) share one layout:
//   offset  content
//   0       report ID 0
//   1       0x0B or 0x0D
//   2       1 on, 0 off
//   3-5     0 (the report is zeroed)
void SendOnOffOption(window::frmMain& form, CommandCode code, const ui::CheckBox& box)
{
    CommandReport report(code, form.state.Capabilities.FeatureReportByteLength);
    report.u8(2, box.Value() != 0 ? 1 : 0);
    SendCommand(form, report);
}

bool CanSendOutputOption(const window::frmMain& form)
{
    return CanSendCommand(form, true) && window::HasOutputOptions(form.state);
}

}  // namespace

// Command 9, receiver dynamic model:
//   offset  content
//   0       report ID 0
//   1       0x09
//   2       UBX dynamic platform model: 2 stationary, 0 portable, 8 airborne
void dynmodel_Click(window::frmMain& form)
{
    if (!CanSendCommand(form, false))
        return;
    const std::uint8_t code = DynamicModelFor(form.dynmodel.ListIndex());
    // Recorded before the send, and kept whatever the send returns.
    form.state.DynamicModelCode = code;
    CommandReport report(CommandCode::CmdSetDynamicModel, form.state.Capabilities.FeatureReportByteLength);
    report.u8(2, code);
    SendCommand(form, report);
}

void FLL_Click(window::frmMain& form)
{
    if (CanSendOutputOption(form))
        SendOnOffOption(form, CommandCode::CmdSetFll, form.FLL);
    if (form.Out1Freq.Enabled())
        form.Out1Freq.SetFocus();
}

void Out_power_Click(window::frmMain& form)
{
    if (CanSendOutputOption(form))
        SendOnOffOption(form, CommandCode::CmdSetLowPower, form.Out_power);
}

}  // namespace protocol
