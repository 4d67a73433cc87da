#include "protocol/configuration_report.h"

namespace protocol {

namespace {

// Little-endian fields of a received report; offsets beyond it read as 0.
class ReportReader {
public:
    explicit ReportReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint8_t u8(std::size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }
    std::uint32_t u32(std::size_t offset) const
    {
        return static_cast<std::uint32_t>(u8(offset)) | static_cast<std::uint32_t>(u8(offset + 1)) << 8 |
               static_cast<std::uint32_t>(u8(offset + 2)) << 16 | static_cast<std::uint32_t>(u8(offset + 3)) << 24;
    }
    std::int32_t i32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
    bool bit(std::size_t offset, std::uint8_t mask) const { return (u8(offset) & mask) != 0; }

private:
    std::span<const std::uint8_t> bytes_;
};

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

}  // namespace

std::optional<Configuration> DecodeConfigurationReport(std::span<const std::uint8_t> bytes, Firmware firmware)
{
    const ReportReader report(bytes);
    Configuration c;
    c.layout = report.u8(ConfigLayout);
    c.outputEnabled = report.bit(ConfigOutput, ConfigOutputEnabledBit);
    switch (c.layout) {
    case 0:
        c.wholeHertz = report.i32(ConfigFrequencyLayout0);
        return c;
    case 1:
        c.fraction = report.u32(ConfigFraction);
        c.wholeHertz = report.i32(ConfigFrequency);
        c.fll = report.bit(ConfigFll, 0x01);
        if (HasOutputOptions(firmware))
            c.lowPower = report.bit(ConfigLowPower, 0x01);
        if (HasReceiverSettings(firmware)) {
            c.gnssMask = report.u8(ConfigGnssMask);
            c.dynamicModel = report.u8(ConfigDynamicModel);
            c.antennaCurrent = report.u8(ConfigAntennaCurrent);
        }
        return c;
    default:
        return std::nullopt;
    }
}

}  // namespace protocol
