#include "protocol/device_info.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "window/control_state.h"
#include "window/main_window.h"
#include "hid/unit_finder.h"
#include "window/firmware_classes.h"
#include "build_config.h"
#include "gnss/satellite_chart.h"
#include "hid/unit_strings.h"
#include "protocol/command_reports.h"
#include "protocol/dynamic_model.h"
#include "ui/number_text.h"

namespace protocol {

namespace {

// The string calls may fill the first StringReadLength bytes of a larger zero-filled buffer, so a
// string the unit does not terminate still ends in a zero.
constexpr std::size_t StringBufferSize = 257;
constexpr std::uint32_t StringReadLength = 100;
// Covers every field of either layout, so fields a short report lacks read as 0.
constexpr std::size_t MinConfigurationBufferSize = 66;


// Little-endian fields of a received report; offsets beyond it read as 0.
class ReportReader {
public:
    explicit ReportReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    std::uint8_t u8(std::size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }
    std::uint32_t u32(std::size_t offset) const
    {
        return static_cast<std::uint32_t>(u8(offset)) | static_cast<std::uint32_t>(u8(offset + 1)) << 8 |
               static_cast<std::uint32_t>(u8(offset + 2)) << 16 | static_cast<std::uint32_t>(u8(offset + 3)) << 24;
    }
    std::int32_t i32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
    bool bit(std::size_t offset, std::uint8_t mask) const { return (u8(offset) & mask) != 0; }

private:
    const std::vector<std::uint8_t>& bytes_;
};

// The version number's high byte in decimal, its low byte as two upper-case hex digits: 1.07, 1.0A.
void SetFirmwareVersion(window::frmMain& form)
{
    window::AppState& state = form.state;
    const std::uint16_t version = state.DeviceAttributes.VersionNumber;
    state.FirmwareMajor = static_cast<std::int16_t>(version >> 8);
    state.FirmwareMinor = static_cast<std::int16_t>(version & 0xFF);
    char minor[3];
    std::snprintf(minor, sizeof minor, "%02X", static_cast<unsigned>(state.FirmwareMinor));
    state.FirmwareText = std::to_string(state.FirmwareMajor) + "." + minor;
    form.lblVersion.Caption(window::ValueCaption(state.FirmwareText));
}

// Manufacturer, firmware version and product, with the pauses the unit needs between requests.
void ReadIdentity(window::frmMain& form)
{
    window::AppState& state = form.state;
    std::array<std::uint8_t, StringBufferSize> text{};
    if (form.os.HidD_GetManufacturerString(state.OverlappedHandle, text.data(), StringReadLength)) {
        form.lblManuf.Caption(window::ValueCaption(hid::UnitStringText(text.data(), text.size())));
        form.lblManuf.Enabled(true);
    }
    // The version comes from the device attributes, not from the string: an unreadable manufacturer
    // string must not leave the previous unit's version deciding what this unit is sent.
    SetFirmwareVersion(form);
    form.os.Sleep(5);
    if (form.os.HidD_GetProductString(state.OverlappedHandle, text.data(), StringReadLength)) {
        form.lblProduct.Caption(window::ValueCaption(hid::UnitStringText(text.data(), text.size())));
        form.lblProduct.Enabled(true);
    }
    form.os.Sleep(2);
}

void ShowRefusal(window::frmMain& form)
{
    ui::MessageBoxRequest request;
    request.title = "Unsupported Hardware";
    request.text = std::string("Download new software from\r\n") + config::SupportSiteBase + "/\r\n" +
                   "to use with KSQ-5528 firmware " + form.state.FirmwareText;
    form.runtime().MsgBox(request);
}

// Output state and frequency text are set before the focus moves, since OUT1EN's Click handler decides
// whether the frequency box is enabled.
void ApplyOutput(window::frmMain& form, bool enabled, const std::string& frequencyText)
{
    form.OUT1EN.Value(enabled ? 1 : 0);
    form.Out1Freq.Text(frequencyText);
    if (form.Out1Freq.Enabled()) {
        form.Out1Freq.SetFocus();
        form.Out1Freq.SelStart(99);  // past the end of any text the box holds
    }
}

// Configuration report, unit to host, FeatureReportByteLength bytes; integers little-endian:
//   offset  layout 0 (byte 1 = 0)          layout 1 (byte 1 = 1)
//   0       report ID 0                    report ID 0
//   1       0                              1
//   2       bit 4: OUT1 enabled            bit 4: OUT1 enabled
//   3-6     frequency, whole Hz, I4        fraction of a hertz, U4 in 2^-32 Hz
//   7-10    -                              frequency, whole Hz, I4
//   11      -                              constellation mask, command 7 bits    (firmware 1.07 on)
//   12      -                              receiver dynamic model code           (firmware 1.07 on)
//   13      -                              antenna current                       (firmware 1.07 on)
//   19      -                              bit 0: FLL on
//   20      -                              bit 0: reduced output power on        (firmware 1.06 on)
constexpr std::size_t ConfigLayout = 1;
constexpr std::size_t ConfigOutput = 2;
constexpr std::uint8_t ConfigOutputEnabledBit = 0x10;
constexpr std::size_t ConfigFrequencyLayout0 = 3;
constexpr std::size_t ConfigFraction = 3;
constexpr std::size_t ConfigFrequency = 7;
constexpr std::size_t ConfigGnssMask = 11;
constexpr std::size_t ConfigDynamicModel = 12;
constexpr std::size_t ConfigAntennaCurrent = 13;
constexpr std::size_t ConfigFll = 19;
constexpr std::size_t ConfigLowPower = 20;

void ApplyLayout0(window::frmMain& form, const ReportReader& report)
{
    ApplyOutput(form, report.bit(ConfigOutput, ConfigOutputEnabledBit),
                std::to_string(report.i32(ConfigFrequencyLayout0)));
}

void ApplyReceiverSettings(window::frmMain& form, const ReportReader& report)
{
    const std::uint8_t mask = report.u8(ConfigGnssMask);
    form.GNSS_GPS.Value((mask & GnssMaskGps) != 0 ? 1 : 0);
    form.GNSS_SBAS.Value((mask & GnssMaskSbas) != 0 ? 1 : 0);
    form.GNSS_Galileo.Value((mask & GnssMaskGalileo) != 0 ? 1 : 0);
    form.GNSS_BeiDou.Value((mask & GnssMaskBeiDou) != 0 ? 1 : 0);
    form.GNSS_GLONASS.Value((mask & GnssMaskGlonass) != 0 ? 1 : 0);

    FillDynamicModelList(form);
    const std::uint8_t model = report.u8(ConfigDynamicModel);
    form.dynmodel.ListIndex(ListIndexFor(model));

    window::AppState& state = form.state;
    state.GnssMask = mask;
    state.DynamicModelCode = model;
    state.AntennaCurrent = report.u8(ConfigAntennaCurrent);
}

void ApplyLayout1(window::frmMain& form, const ReportReader& report)
{
    constexpr double TwoToThe32 = 4294967296.0;
    const double fraction = report.u32(ConfigFraction) / TwoToThe32;
    const double frequency = report.i32(ConfigFrequency) + fraction;
    // The box is read back under the same regional settings, so it is written with their separator.
    ApplyOutput(form, report.bit(ConfigOutput, ConfigOutputEnabledBit),
                ui::FormatShortest(frequency, form.runtime().DecimalSeparator));
    form.FLL.Value(report.bit(ConfigFll, 0x01) ? 1 : 0);
    if (window::HasOutputOptions(form.state))
        form.Out_power.Value(report.bit(ConfigLowPower, 0x01) ? 1 : 0);
    if (window::HasReceiverSettings(form.state))
        ApplyReceiverSettings(form, report);
}

// A failed read or an unknown layout applies nothing: the controls keep what they hold.
void ReadConfiguration(window::frmMain& form)
{
    const std::uint16_t length = form.state.Capabilities.FeatureReportByteLength;
    std::vector<std::uint8_t> bytes(std::max<std::size_t>(MinConfigurationBufferSize, length), 0);
    if (!form.os.HidD_GetFeature(form.state.DeviceHandle, bytes.data(), length))
        return;
    const ReportReader report(bytes);
    switch (report.u8(ConfigLayout)) {
    case 0:
        ApplyLayout0(form, report);
        break;
    case 1:
        ApplyLayout1(form, report);
        break;
    default:
        break;
    }
}

}  // namespace

void ReadDeviceInfo(window::frmMain& form)
{
    window::AppState& state = form.state;
    state.ConfigLoaded = false;
    form.lblManuf.Caption("");
    form.lblProduct.Caption("");
    form.lblVersion.Caption("");
    form.Diagnostics.Enabled(false);
    form.OUT1EN.Value(1);
    form.OUT1EN.Enabled(false);
    form.Out1Freq.Text("");
    form.Out1Freq.Enabled(false);
    form.FindFreq.Enabled(false);
    window::SetControlsEnabled(form, false);
    if (!state.DeviceOpen)
        return;
    // Disabling cleared the serial display along with the lost unit's values; the unit just opened is
    // one of those listed, and the list must stay reachable for the next switch.
    hid::ShowSerialNumbers(form);

    ReadIdentity(form);
    if (window::IsUnsupportedFirmware(state)) {
        ShowRefusal(form);
        return;
    }

    form.Diagnostics.Enabled(true);
    form.OUT1EN.Enabled(true);
    form.Out1Freq.Enabled(true);
    form.FindFreq.Enabled(true);
    form.os.Sleep(2);
    ReadConfiguration(form);
    // Only now may the settings handlers send: the read-back above ran them without sending.
    state.ConfigLoaded = true;

    SetNavigationMessageRates(form, 1);

    gnss::ClearSatelliteBars(form);
    window::SetControlsEnabled(form, true);
}

}  // namespace protocol
