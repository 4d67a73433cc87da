#include "protocol/command_reports.h"

#include <utility>

#include "window/main_window.h"
#include "gnss/nav_records.h"

namespace protocol {

namespace {

// The highest byte each command occupies, its zero arguments included (command 8 carries the full
// 8-byte CFG-MSG payload, command 11 and 13 three reserved bytes).
std::size_t HighestByte(CommandCode code)
{
    switch (code) {
    case CommandCode::CmdOutputEnable:
    case CommandCode::CmdSetGnssMask:
    case CommandCode::CmdSetDynamicModel:
        return 2;
    case CommandCode::CmdIdentify:
        return 1;
    case CommandCode::CmdSetFrequency:
    case CommandCode::CmdSetFll:
    case CommandCode::CmdSetLowPower:
        return 5;
    case CommandCode::CmdSetFrequencyFractional:
        return 9;
    case CommandCode::CmdSendUbx:
        return 13;
    }
    return 0;
}

}  // namespace

CommandReport::CommandReport(CommandCode code, std::size_t featureReportLength)
    : bytes_(featureReportLength, 0), fits_(featureReportLength > HighestByte(code))
{
    u8(1, static_cast<std::uint8_t>(code));
}

CommandReport& CommandReport::u8(std::size_t offset, std::uint8_t value)
{
    if (offset < bytes_.size())
        bytes_[offset] = value;
    else
        fits_ = false;
    return *this;
}

CommandReport& CommandReport::u16(std::size_t offset, std::uint16_t value)
{
    return u8(offset, static_cast<std::uint8_t>(value)).u8(offset + 1, static_cast<std::uint8_t>(value >> 8));
}

CommandReport& CommandReport::u32(std::size_t offset, std::uint32_t value)
{
    return u16(offset, static_cast<std::uint16_t>(value)).u16(offset + 2, static_cast<std::uint16_t>(value >> 16));
}

bool CanSendCommand(const window::frmMain& form, bool requireScanFinished)
{
    const window::AppState& state = form.state;
    return state.DeviceOpen && state.ConfigLoaded && (state.ScanFinished || !requireScanFinished);
}

void SendCommand(window::frmMain& form, const CommandReport& report)
{
    if (!report.fits())
        return;
    const std::vector<std::uint8_t>& bytes = report.bytes();
    form.os.HidD_SetFeature(form.state.DeviceHandle, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// Command 8 carrying a UBX CFG-MSG (class 0x06, id 0x01) in its 8-byte form:
//   offset  value      UBX field
//   0       0x00       (report ID)
//   1       0x08       (command code)
//   2       0x06       message class CFG
//   3       0x01       message id MSG
//   4-5     0x0008     payload length, U2
//   6       msgClass   payload 0: class of the message whose rate is set
//   7       msgId      payload 1: its id
//   8       rate       payload 2: rate on port 0, per navigation solution (0 = off)
//   9-13    0          payload 3-7: rates on ports 1-5, always off
// No sync characters and no checksum: the unit frames the message for its receiver.
void SetUbxMessageRate(window::frmMain& form, std::uint8_t msgClass, std::uint8_t msgId, std::uint8_t rate)
{
    if (!CanSendCommand(form, false))
        return;
    constexpr std::uint8_t UbxClassCfg = 0x06;
    constexpr std::uint8_t UbxIdCfgMsg = 0x01;
    constexpr std::uint16_t CfgMsgPayloadLength = 8;
    CommandReport report(CommandCode::CmdSendUbx, form.state.Capabilities.FeatureReportByteLength);
    report.u8(2, UbxClassCfg).u8(3, UbxIdCfgMsg).u16(4, CfgMsgPayloadLength).u8(6, msgClass).u8(7, msgId).u8(8, rate);
    SendCommand(form, report);
}

// Command 7:
//   offset  value
//   0       0x00  (report ID)
//   1       0x07  (command code)
//   2       constellation mask: 0x01 GPS, 0x02 SBAS, 0x04 Galileo, 0x08 BeiDou, 0x40 GLONASS
void SendGnssSelection(window::frmMain& form)
{
    if (!CanSendCommand(form, false))
        return;
    std::uint8_t mask = 0;
    const std::pair<const ui::CheckBox*, std::uint8_t> boxes[] = {
        {&form.GNSS_GPS, GnssMaskGps},         {&form.GNSS_SBAS, GnssMaskSbas},
        {&form.GNSS_Galileo, GnssMaskGalileo}, {&form.GNSS_BeiDou, GnssMaskBeiDou},
        {&form.GNSS_GLONASS, GnssMaskGlonass},
    };
    for (const auto& [box, bit] : boxes)
        if (box->Value() != 0)
            mask |= bit;
    // Recorded before the send, and kept whatever the send returns.
    form.state.GnssMask = mask;
    CommandReport report(CommandCode::CmdSetGnssMask, form.state.Capabilities.FeatureReportByteLength);
    report.u8(2, mask);
    SendCommand(form, report);
}

void SetNavigationMessageRates(window::frmMain& form, std::uint8_t rate)
{
    SetUbxMessageRate(form, gnss::UbxClassNav, gnss::NavSatId, rate);
    SetUbxMessageRate(form, gnss::UbxClassNav, gnss::NavClockId, rate);
    SetUbxMessageRate(form, gnss::UbxClassNav, gnss::NavPvtId, rate);
}

}  // namespace protocol
