// Command reports: every change made to the unit is one feature report, host to unit.
//
// Common frame, exactly the unit's feature report length (FeatureReportByteLength), built fresh and zeroed per send:
//   byte 0   report ID, always 0
//   byte 1   command code
//   byte 2.. arguments, multi-byte integers little-endian; every other byte 0
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace protocol {

enum class CommandCode : std::uint8_t {
    CmdOutputEnable = 1,            // byte 2: 0xFF on, 0x00 off
    CmdIdentify = 2,                // no arguments: the unit blinks its front light
    CmdSetFrequency = 4,            // bytes 2-5: whole hertz, U4
    CmdSetFrequencyFractional = 6,  // bytes 2-5: fraction in 2^-32 Hz, U4; bytes 6-9: whole hertz, U4
    CmdSetGnssMask = 7,             // byte 2: constellation mask
    CmdSendUbx = 8,                 // bytes 2-13: UBX class, id, length, payload (no sync, no checksum)
    CmdSetDynamicModel = 9,         // byte 2: dynamic platform model code
    CmdSetFll = 11,                 // byte 2: 1 on, 0 off; bytes 3-5: 0
    CmdSetLowPower = 13,            // byte 2: 1 on, 0 off; bytes 3-5: 0
};

// One command report under construction.
class CommandReport {
public:
    CommandReport(CommandCode code, std::size_t featureReportLength);
    CommandReport& u8(std::size_t offset, std::uint8_t value);
    CommandReport& u16(std::size_t offset, std::uint16_t value);  // little-endian
    CommandReport& u32(std::size_t offset, std::uint32_t value);  // little-endian
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    // False when the unit's feature report does not reach the command's highest byte (or a byte
    // written): such a report is never sent, and no byte is written past its end.
    bool fits() const { return fits_; }

private:
    std::vector<std::uint8_t> bytes_;
    bool fits_;
};

// One builder per command, each with its layout beside it in command_reports.cpp. Every report is
// exactly featureReportLength bytes; one that does not fit is never sent.
CommandReport OutputEnableCommand(bool on, std::size_t featureReportLength);
CommandReport IdentifyCommand(std::size_t featureReportLength);
CommandReport WholeHertzCommand(std::uint32_t hertz, std::size_t featureReportLength);
CommandReport FractionalFrequencyCommand(std::uint32_t wholeHertz, std::uint32_t fraction,
                                         std::size_t featureReportLength);
CommandReport GnssMaskCommand(std::uint8_t mask, std::size_t featureReportLength);
CommandReport DynamicModelCommand(std::uint8_t code, std::size_t featureReportLength);
CommandReport FllCommand(bool on, std::size_t featureReportLength);
CommandReport LowPowerCommand(bool on, std::size_t featureReportLength);
// Command 8 with a CFG-MSG: rate of receiver message (msgClass, msgId) on port 0, off on ports 1-5.
CommandReport UbxMessageRateCommand(std::uint8_t msgClass, std::uint8_t msgId, std::uint8_t rate,
                                    std::size_t featureReportLength);

}  // namespace protocol
