#include "sim/unit_configuration.h"

#include <optional>

namespace sim {

namespace {

// What each firmware has, by version number (major in the high byte). Firmware 1.00 to 1.04 knows only
// whole hertz: it reports layout 0 and takes commands 1 and 4. Every other version has the fractional
// frequency (layout 1, command 6) and the FLL field, major 0 included. Within major 1 the FLL and
// low-power commands and the low-power field come with 1.06, the receiver settings (constellations,
// dynamic model, antenna current; commands 7 and 9) with 1.07. Later firmware keeps command 4.
bool WholeHertzOnly(std::uint16_t version) { return (version >> 8) == 1 && (version & 0xFF) <= 4; }
bool HasOutputOptions(std::uint16_t version) { return (version >> 8) == 1 && (version & 0xFF) >= 6; }
bool HasReceiverSettings(std::uint16_t version) { return (version >> 8) == 1 && (version & 0xFF) >= 7; }

// Little-endian writes and reads that stay inside the report.
void put8(std::vector<std::uint8_t>& report, std::size_t offset, std::uint8_t value)
{
    if (offset < report.size())
        report[offset] = value;
}

void put32(std::vector<std::uint8_t>& report, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        put8(report, offset + i, static_cast<std::uint8_t>(value >> (8 * i)));
}

std::optional<std::uint32_t> get32(const std::uint8_t* report, std::size_t length, std::size_t offset)
{
    if (offset + 4 > length)
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(report[offset + i]) << (8 * i);
    return value;
}

constexpr std::uint8_t OutputEnabledBit = 0x10;

}  // namespace

UnitConfiguration::UnitConfiguration(std::uint16_t versionNumber, UnitSettings settings)
    : versionNumber_(versionNumber), settings_(settings)
{
}

// Configuration report; fields beyond `length` are cut off:
//   offset  layout 0 (1.00 to 1.04)        layout 1 (every other version)
//   0       report ID 0                    report ID 0
//   1       0                              1
//   2       bit 4: OUT1 enabled            bit 4: OUT1 enabled
//   3-6     frequency, whole Hz, I4        fraction of a hertz, U4 in 2^-32 Hz
//   7-10    0                              frequency, whole Hz, I4
//   11      0                              constellation mask            (1.07 on, else 0)
//   12      0                              dynamic platform model code   (1.07 on, else 0)
//   13      0                              antenna current               (1.07 on, else 0)
//   19      0                              bit 0: FLL on
//   20      0                              bit 0: low output power on    (1.06 on, else 0)
std::vector<std::uint8_t> UnitConfiguration::featureReport(std::size_t length) const
{
    std::vector<std::uint8_t> report(length, 0);
    const std::uint8_t output = settings_.outputEnabled ? OutputEnabledBit : 0;
    if (WholeHertzOnly(versionNumber_)) {
        put8(report, 2, output);
        put32(report, 3, settings_.frequencyHz);
        return report;
    }
    put8(report, 1, 1);
    put8(report, 2, output);
    put32(report, 3, settings_.frequencyFraction);
    put32(report, 7, settings_.frequencyHz);
    put8(report, 19, settings_.fll ? 1 : 0);
    if (HasOutputOptions(versionNumber_))
        put8(report, 20, settings_.lowPower ? 1 : 0);
    if (HasReceiverSettings(versionNumber_)) {
        put8(report, 11, settings_.gnssMask);
        put8(report, 12, settings_.dynamicModel);
        put8(report, 13, settings_.antennaCurrent);
    }
    return report;
}

// Command reports (byte 1 the code); a report too short for its argument, or a command the firmware
// does not have, changes nothing:
//   code  arguments                                          firmware
//   1     byte 2: 0 off, otherwise on                        all
//   4     bytes 2-5: whole Hz, U4 (fraction becomes 0)       all
//   6     bytes 2-5: fraction, U4 in 2^-32 Hz; 6-9: whole Hz not 1.00 to 1.04
//   7     byte 2: constellation mask                         1.07 on
//   9     byte 2: dynamic platform model code                1.07 on
//   11    byte 2: FLL, 0 off, otherwise on                   1.06 on
//   13    byte 2: low power, 0 off, otherwise on             1.06 on
void UnitConfiguration::apply(const std::uint8_t* report, std::size_t length)
{
    if (length < 3)
        return;
    const std::uint8_t argument = report[2];
    switch (report[1]) {
    case 1:
        settings_.outputEnabled = argument != 0;
        break;
    case 4:
        if (const auto hz = get32(report, length, 2)) {
            settings_.frequencyHz = *hz;
            settings_.frequencyFraction = 0;
        }
        break;
    case 6: {
        const auto fraction = get32(report, length, 2);
        const auto hz = get32(report, length, 6);
        if (fraction && hz && !WholeHertzOnly(versionNumber_)) {
            settings_.frequencyFraction = *fraction;
            settings_.frequencyHz = *hz;
        }
        break;
    }
    case 7:
        if (HasReceiverSettings(versionNumber_))
            settings_.gnssMask = argument;
        break;
    case 9:
        if (HasReceiverSettings(versionNumber_))
            settings_.dynamicModel = argument;
        break;
    case 11:
        if (HasOutputOptions(versionNumber_))
            settings_.fll = argument != 0;
        break;
    case 13:
        if (HasOutputOptions(versionNumber_))
            settings_.lowPower = argument != 0;
        break;
    default:
        break;
    }
}

}  // namespace sim
