#include "protocol/command_reports.h"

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

// Command 1, output enable:
//   offset  content
//   0       report ID 0
//   1       0x01
//   2       0xFF OUT1 on, 0x00 off
CommandReport OutputEnableCommand(bool on, std::size_t featureReportLength)
{
    CommandReport report(CommandCode::CmdOutputEnable, featureReportLength);
    report.u8(2, on ? 0xFF : 0x00);
    return report;
}

// Command 2: report ID 0, code 2, no arguments; the unit blinks its front light.
CommandReport IdentifyCommand(std::size_t featureReportLength)
{
    return CommandReport(CommandCode::CmdIdentify, featureReportLength);
}

// Command 4, frequency in whole hertz (firmware up to 1.04):
//   offset  content
//   0       report ID 0
//   1       0x04
//   2-5     frequency in hertz, U4
CommandReport WholeHertzCommand(std::uint32_t hertz, std::size_t featureReportLength)
{
    CommandReport report(CommandCode::CmdSetFrequency, featureReportLength);
    report.u32(2, hertz);
    return report;
}

// Command 6, frequency with a fraction of a hertz (every later firmware):
//   offset  content
//   0       report ID 0
//   1       0x06
//   2-5     fraction of a hertz in 2^-32 Hz, U4
//   6-9     whole hertz, U4
CommandReport FractionalFrequencyCommand(std::uint32_t wholeHertz, std::uint32_t fraction,
                                         std::size_t featureReportLength)
{
    CommandReport report(CommandCode::CmdSetFrequencyFractional, featureReportLength);
    report.u32(2, fraction).u32(6, wholeHertz);
    return report;
}

// Command 7:
//   offset  value
//   0       0x00  (report ID)
//   1       0x07  (command code)
//   2       constellation mask: 0x01 GPS, 0x02 SBAS, 0x04 Galileo, 0x08 BeiDou, 0x40 GLONASS
CommandReport GnssMaskCommand(std::uint8_t mask, std::size_t featureReportLength)
{
    CommandReport report(CommandCode::CmdSetGnssMask, featureReportLength);
    report.u8(2, mask);
    return report;
}

// Command 9, receiver dynamic model:
//   offset  content
//   0       report ID 0
//   1       0x09
//   2       UBX dynamic platform model: 2 stationary, 0 portable, 8 airborne
CommandReport DynamicModelCommand(std::uint8_t code, std::size_t featureReportLength)
{
    CommandReport report(CommandCode::CmdSetDynamicModel, featureReportLength);
    report.u8(2, code);
    return report;
}

// Commands 11 (FLL) and 13 (low power) share one layout:
//   offset  content
//   0       report ID 0
//   1       0x0B or 0x0D
//   2       1 on, 0 off
//   3-5     0 (the report is zeroed)
CommandReport FllCommand(bool on, std::size_t featureReportLength)
{
    CommandReport report(CommandCode::CmdSetFll, featureReportLength);
    report.u8(2, on ? 1 : 0);
    return report;
}

CommandReport LowPowerCommand(bool on, std::size_t featureReportLength)
{
    CommandReport report(CommandCode::CmdSetLowPower, featureReportLength);
    report.u8(2, on ? 1 : 0);
    return report;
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
CommandReport UbxMessageRateCommand(std::uint8_t msgClass, std::uint8_t msgId, std::uint8_t rate,
                                    std::size_t featureReportLength)
{
    constexpr std::uint8_t UbxClassCfg = 0x06;
    constexpr std::uint8_t UbxIdCfgMsg = 0x01;
    constexpr std::uint16_t CfgMsgPayloadLength = 8;
    CommandReport report(CommandCode::CmdSendUbx, featureReportLength);
    report.u8(2, UbxClassCfg).u8(3, UbxIdCfgMsg).u16(4, CfgMsgPayloadLength).u8(6, msgClass).u8(7, msgId).u8(8, rate);
    return report;
}

}  // namespace protocol
