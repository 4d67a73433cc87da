// Command reports: every change the window makes to the unit is one feature report, host to unit.
//
// Common frame, exactly Capabilities.FeatureReportByteLength bytes, built fresh and zeroed per send:
//   byte 0   report ID, always 0
//   byte 1   command code
//   byte 2.. arguments, multi-byte integers little-endian; every other byte 0
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace window {
class frmMain;
}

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

// Constellation mask bits (command 7, configuration report byte 11).
inline constexpr std::uint8_t GnssMaskGps = 0x01;
inline constexpr std::uint8_t GnssMaskSbas = 0x02;
inline constexpr std::uint8_t GnssMaskGalileo = 0x04;
inline constexpr std::uint8_t GnssMaskBeiDou = 0x08;
inline constexpr std::uint8_t GnssMaskGlonass = 0x40;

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

// The send conditions every sender tests: DeviceOpen and ConfigLoaded, and ScanFinished where the
// sender requires it.
bool CanSendCommand(const window::frmMain& form, bool requireScanFinished);

// Sends the report with HidD_SetFeature on DeviceHandle; the result is not examined. A report that does
// not fit the unit's feature length is not sent.
void SendCommand(window::frmMain& form, const CommandReport& report);

// Command 8 with a CFG-MSG: rate of receiver message (msgClass, msgId) on port 0, off on ports 1-5.
void SetUbxMessageRate(window::frmMain& form, std::uint8_t msgClass, std::uint8_t msgId, std::uint8_t rate);

// The three navigation messages the window decodes, NAV-SAT, NAV-CLOCK and NAV-PVT in this order, at
// `rate` per navigation solution (0: off).
void SetNavigationMessageRates(window::frmMain& form, std::uint8_t rate);

// Command 7 with the mask of the five GNSS boxes as they stand; records it in GnssMask.
void SendGnssSelection(window::frmMain& form);

}  // namespace protocol
