// The simulated unit's stored configuration: the report it returns for each firmware, and what each
// command report does to it.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "protocol/hex.h"
#include "stored_settings.h"
#include "sim/unit_configuration.h"

namespace {

using testing_hex::Bytes;
using testing_hex::Hex;

// One firmware version and the feature report expected from it when each stored setting is away
// from its default. A zero byte at a setting's place therefore means that this firmware leaves the
// field out.
struct ReportRow {
    const char* legend;
    // The major number is in the high byte and the minor in the low one: 0x0107 is 1.07.
    std::uint16_t version;
    // The number of bytes asked for. The fields end at byte 20, so 22 shows them all, 9 stops
    // inside the whole hertz and 0 gives an empty report.
    std::size_t length;
    const char* bytes;  // the whole report
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type. Without it a failing row would be printed as raw bytes.
void PrintTo(const ReportRow& row, std::ostream* out) { *out << row.legend; }

class ConfigurationReport : public testing::TestWithParam<ReportRow> {};

TEST_P(ConfigurationReport, CarriesTheFieldsOfItsFirmware)
{
    const ReportRow& row = GetParam();
    const sim::UnitConfiguration configuration(row.version, protocoltest::EverySettingSet());
    // The expected text goes through Bytes and back through Hex, so both sides have the same
    // formatting and a failure shows readable bytes. In layout 1 the fraction fills bytes 3 to 6
    // and the whole hertz bytes 7 to 10, low byte first: 80 96 98 00 is 0x00989680, 10000000.
    EXPECT_EQ(Hex(configuration.featureReport(row.length)), Hex(Bytes(row.bytes))) << row.legend;
}

//                                  0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 21
INSTANTIATE_TEST_SUITE_P(
    Firmware, ConfigurationReport,
    testing::Values(
        ReportRow{"1.04: layout 0, whole hertz only", 0x0104, 22,
                  "00 00 10 80 96 98 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        ReportRow{"0.09: layout 1 with fraction and FLL", 0x0009, 22,
                  "00 01 10 00 00 00 80 80 96 98 00 00 00 00 00 00 00 00 00 01 00 00"},
        ReportRow{"1.05: layout 1 with fraction and FLL", 0x0105, 22,
                  "00 01 10 00 00 00 80 80 96 98 00 00 00 00 00 00 00 00 00 01 00 00"},
        ReportRow{"1.06: and low power", 0x0106, 22,
                  "00 01 10 00 00 00 80 80 96 98 00 00 00 00 00 00 00 00 00 01 01 00"},
        ReportRow{"1.07: and the receiver settings", 0x0107, 22,
                  "00 01 10 00 00 00 80 80 96 98 00 41 08 17 00 00 00 00 00 01 01 00"},
        ReportRow{"2.05: the options of major 1 are not its own", 0x0205, 22,
                  "00 01 10 00 00 00 80 80 96 98 00 00 00 00 00 00 00 00 00 01 00 00"},
        ReportRow{"a short report cuts the fields off", 0x0107, 9, "00 01 10 00 00 00 80 80 96"},
        ReportRow{"no report at all", 0x0107, 0, ""}));

using Fields = std::tuple<bool, std::uint32_t, std::uint32_t, int, int, int, bool, bool>;

// Puts the settings in a tuple, which compares member by member. The small numbers are widened to
// int so that a failure prints them as numbers, not characters. A setting missing here would go
// unchecked in the command tests.
Fields FieldsOf(const sim::UnitSettings& s)
{
    return {s.outputEnabled, s.frequencyHz, s.frequencyFraction, s.gnssMask, s.dynamicModel, s.antennaCurrent,
            s.fll, s.lowPower};
}

struct CommandRow {
    const char* legend;
    std::uint16_t version;
    const char* report;
    std::function<void(sim::UnitSettings&)> change;  // none: the command changes nothing
};

void PrintTo(const CommandRow& row, std::ostream* out) { *out << row.legend; }

class CommandApplied : public testing::TestWithParam<CommandRow> {};

TEST_P(CommandApplied, ChangesWhatTheFirmwareHas)
{
    const CommandRow& row = GetParam();
    sim::UnitSettings start = protocoltest::EverySettingSet();
    // The switches start off because the rows for commands 1, 11 and 13 turn them on; starting
    // from true, an ignored command would look the same as an applied one.
    start.outputEnabled = false;
    start.fll = false;
    start.lowPower = false;
    sim::UnitConfiguration configuration(row.version, start);
    // Copied from the start, so a row names just the fields its command changes and any other
    // field that moves fails the test.
    sim::UnitSettings expected = start;
    // A nullptr row gives an empty std::function, and calling that would throw.
    if (row.change)
        row.change(expected);

    const std::vector<std::uint8_t> report = Bytes(row.report);
    configuration.apply(report.data(), report.size());

    EXPECT_EQ(FieldsOf(configuration.settings()), FieldsOf(expected)) << row.legend;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandApplied,
    testing::Values(
        CommandRow{"1 on", 0x0104, "00 01 FF", [](auto& s) { s.outputEnabled = true; }},
        CommandRow{"4 sets whole hertz and drops the fraction", 0x0104, "00 04 00 CA 9A 3B",
                   [](auto& s) {
                       // The argument is little-endian: 00 CA 9A 3B is 0x3B9ACA00.
                       s.frequencyHz = 1000000000;
                       // The start holds a fraction of 0x80000000, so zero here shows that the
                       // command clears it.
                       s.frequencyFraction = 0;
                   }},
        CommandRow{"4 is kept by later firmware", 0x0107, "00 04 E8 03 00 00",
                   [](auto& s) {
                       s.frequencyHz = 1000;
                       s.frequencyFraction = 0;
                   }},
        CommandRow{"6 sets fraction and whole hertz", 0x0105, "00 06 00 00 00 40 0A 00 00 00",
                   [](auto& s) {
                       // The fraction comes first in the report: 0x40000000 of 2^32 is a quarter,
                       // so with 10 whole hertz the unit is set to 10.25 Hz.
                       s.frequencyFraction = 0x40000000;
                       s.frequencyHz = 10;
                   }},
        CommandRow{"6 is unknown before 1.05", 0x0104, "00 06 00 00 00 40 0A 00 00 00", nullptr},
        CommandRow{"6 is known to major 0", 0x0009, "00 06 00 00 00 40 0A 00 00 00",
                   [](auto& s) {
                       // 0x0009 is numerically below 0x0105 yet knows the command, so a plain
                       // comparison of versions would fail this row.
                       s.frequencyFraction = 0x40000000;
                       s.frequencyHz = 10;
                   }},
        CommandRow{"7 from 1.07", 0x0107, "00 07 09", [](auto& s) { s.gnssMask = 0x09; }},
        CommandRow{"7 is unknown to 1.06", 0x0106, "00 07 09", nullptr},
        CommandRow{"9 from 1.07", 0x0107, "00 09 00", [](auto& s) { s.dynamicModel = 0; }},
        CommandRow{"9 is unknown to 1.06", 0x0106, "00 09 00", nullptr},
        CommandRow{"11 from 1.06", 0x0106, "00 0B 01 00 00 00", [](auto& s) { s.fll = true; }},
        CommandRow{"11 is unknown to 1.05", 0x0105, "00 0B 01 00 00 00", nullptr},
        CommandRow{"13 from 1.06", 0x0106, "00 0D 01 00 00 00", [](auto& s) { s.lowPower = true; }},
        CommandRow{"13 is unknown to 1.05", 0x0105, "00 0D 01 00 00 00", nullptr},
        CommandRow{"2 only blinks", 0x0107, "00 02 00", nullptr},
        CommandRow{"8 goes to the receiver", 0x0107, "00 08 06 01 08 00 01 07 01 00 00 00 00 00", nullptr},
        CommandRow{"6 one byte short", 0x0107, "00 06 00 00 00 40 0A 00 00", nullptr},
        CommandRow{"4 one byte short", 0x0104, "00 04 00 CA 9A", nullptr},
        CommandRow{"1 without its argument", 0x0107, "00 01", nullptr},
        CommandRow{"nothing but a report ID", 0x0107, "00", nullptr}));

}  // namespace
