// The command line through the command layer: a table of argument cases with their output, their
// errors and exit status, and what reached the units.
#include <functional>

#include "ctl/exit_status.h"
#include "ctl_run.h"
#include "sim/stored_settings.h"

namespace {

using ctl_test::CtlOnBus;


// Runs the command line against simulated units on a simulated bus, one table row at a time, and
// compares what it prints, its exit status and the number of reports the units received. A row
// describes its units as short texts; the parameterized test turns these into attached units, runs
// the arguments once and checks every expectation, including that no device handle stays open. Two
// further tests cover what a row cannot express: one error text over many bad frequencies, and
// output that depends on whether errors go to a terminal. Rows are independent, since GoogleTest
// builds a new fixture for each.
struct CommandCase {
    const char* legend;
    std::vector<std::string> args;
    // Split at white space, so a serial here cannot contain a blank. The version is read as
    // hexadecimal. A third word may also be "short", which gives the unit an input report length
    // of 0; without a third word the unit is an ordinary one that opens.
    std::vector<std::string> units;  // "SERIAL version [denied]" per unit: "TVX1 0107", "TVX2 0200 denied"
    int status;
    // "..." alone leaves an empty start to compare, so it accepts whatever was printed; the row
    // for 0.9 Hz uses it that way.
    std::string out;  // the whole standard output; "..." at its end: only its start
    std::string err;  // a part of standard error; empty: none at all
    // Added up over all units of the row after the command ends. It shows a refusal to be
    // complete: "--output off --frequency 10.5" on 1.04 expects 0, so the valid output setting
    // must not go out ahead of the refused frequency.
    std::size_t sent;  // command reports the units received
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CommandCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.legend; }

// What a 1.07 unit reports with the settings the test attaches it with. The row that sets every
// enumerated value expects the same text, because it asks for the values the unit already holds.
// It must stay defined above Cases: both are initialized at run time in order of definition, and
// Cases copies this string.
const std::string StatusOf107 = "serial          TVX1\n"
                                "manufacturer    Tvox\n"
                                "product         KSQ-5528\n"
                                "firmware        1.07\n"
                                "output          on\n"
                                "frequency       10000000.5 Hz\n"
                                "fll             on\n"
                                "power           low\n"
                                "gnss            gps,glonass\n"
                                "model           airborne\n"
                                "antenna current 23\n";

// Each row gives the legend, arguments, units, exit status, standard output, part of standard
// error and report count, in the order of the struct's fields. A legend also becomes the test's
// name, so a new one must still differ from the others once its punctuation is replaced.
const CommandCase Cases[] = {
    {"list: every unit with its access", {"list"}, {"TVX1 0107", "TVX2 0200", "TVX3 0107 denied", "TVX4 0107 short"},
     ctl::ExitOk, "TVX1\t1.07\tok\nTVX2\t2.00\trefused firmware\nTVX3\t1.07\tpermission denied\nTVX4\t1.07\tunusable\n",
     "", 0},
    {"list: none", {"list"}, {}, ctl::ExitOk, "", "", 0},
    {"list: a serial's control characters shown as U+FFFD", {"list"}, {"TVX\x1b[2J 0107"}, ctl::ExitOk,
     "TVX\xEF\xBF\xBD[2J\t1.07\tok\n", "", 0},
    {"list --json", {"list", "--json"}, {"TVX1 0107"}, ctl::ExitOk,
     "[{\"access\":\"ok\",\"firmware\":\"1.07\",\"path\":\"...", "", 0},
    {"status", {"status"}, {"TVX1 0107"}, ctl::ExitOk, StatusOf107, "", 0},
    {"status --serial", {"status", "--serial", "TVX2"}, {"TVX1 0107", "TVX2 0104"}, ctl::ExitOk,
     "serial          TVX2\nmanufacturer    Tvox\nproduct         KSQ-5528\nfirmware        1.04\noutput          on\n"
     "frequency       10000000 Hz\n",
     "", 0},
    {"status --json", {"status", "--json"}, {"TVX1 0107"}, ctl::ExitOk,
     "{\"antennaCurrent\":23,\"dynamicModel\":\"airborne\",\"dynamicModelCode\":8,\"firmware\":\"1.07\",\"fll\":true,"
     "\"frequencyHz\":10000000.5,\"gnss\":[\"gps\",\"glonass\"],\"lowPower\":true,\"manufacturer\":\"Tvox\","
     "\"output\":true,\"product\":\"KSQ-5528\",\"serial\":\"TVX1\"}\n",
     "", 0},
    {"status --json of 1.05: null where the firmware lacks a field", {"status", "--json"}, {"TVX1 0105"}, ctl::ExitOk,
     "{\"antennaCurrent\":null,\"dynamicModel\":null,\"dynamicModelCode\":null,\"firmware\":\"1.05\",\"fll\":true,"
     "\"frequencyHz\":10000000.5,\"gnss\":null,\"lowPower\":null,\"manufacturer\":\"Tvox\",\"output\":true,"
     "\"product\":\"KSQ-5528\",\"serial\":\"TVX1\"}\n",
     "", 0},
    {"several units and no --serial", {"status"}, {"TVX1 0107", "TVX2 0107"}, ctl::ExitNoSuchUnit, "",
     "several units are attached; choose one with --serial: TVX1, TVX2", 0},
    {"two units with the serial asked for", {"set", "--serial", "TVX1", "--output", "off"},
     {"TVX1 0107", "TVX1 0107", "TVX2 0107"}, ctl::ExitNoSuchUnit, "",
     "2 attached units have serial number \"TVX1\"; tempravoxctl cannot tell them apart: leave one attached", 0},
    {"no unit", {"status"}, {}, ctl::ExitNoSuchUnit, "", "no unit is attached", 0},
    {"a serial not attached", {"status", "--serial", "TVX9"}, {"TVX1 0107"}, ctl::ExitNoSuchUnit, "",
     "no unit with serial number \"TVX9\" is attached (attached: TVX1)", 0},
    {"permission denied", {"status"}, {"TVX1 0107 denied"}, ctl::ExitUnitUnusable, "", "permission denied", 0},
    {"refused firmware", {"set", "--output", "off"}, {"TVX1 0200"}, ctl::ExitUnitUnusable, "",
     "does not support the unit's firmware", 0},
    {"set: nothing to set", {"set"}, {"TVX1 0107"}, ctl::ExitUsage, "", "nothing to set", 0},
    {"watch: a negative count", {"watch", "--count", "-1"}, {"TVX1 0107"}, ctl::ExitUsage, "",
     "--count: '-1': use a whole number, 0 or more\nTry 'tempravoxctl watch --help' for more information.\n", 0},
    {"watch: a count beyond its type", {"watch", "--count", "99999999999999999999999"}, {"TVX1 0107"},
     ctl::ExitUsage, "", "watch: --count: '99999999999999999999999': use a whole number, 0 or more", 0},
    {"set: a word it does not know", {"set", "--power", "high"}, {"TVX1 0107"}, ctl::ExitUsage, "",
     "--power: 'high': use low or normal", 0},
    {"set: every enumerated value in any case",
     {"set", "--output", "ON", "--power", "Low", "--fll", "oN", "--gnss", "GPS,Glonass", "--model", "AIRBORNE"},
     {"TVX1 0107"}, ctl::ExitOk, StatusOf107, "", 5},
    {"set: an empty constellation list is a mistake, not none", {"set", "--gnss", ""}, {"TVX1 0107"},
     ctl::ExitUsage, "", "set: --gnss: '': name gps, sbas, galileo, beidou or glonass, separated by commas; none", 0},
    {"set: an empty name in the list", {"set", "--gnss", "gps,,sbas"}, {"TVX1 0107"}, ctl::ExitUsage, "",
     "--gnss: 'gps,,sbas': name", 0},
    {"set: a trailing comma", {"set", "--gnss", "gps,"}, {"TVX1 0107"}, ctl::ExitUsage, "", "--gnss: 'gps,': name", 0},
    {"set: none switches every constellation off", {"set", "--gnss", "NONE"}, {"TVX1 0107"}, ctl::ExitOk,
     "serial          TVX1\n...", "", 1},
    {"set: the lowest and highest frequency any firmware takes", {"set", "--frequency", "0.9"}, {"TVX1 0107"},
     ctl::ExitOk, "...", "", 1},
    {"set: an option given twice", {"set", "--frequency", "5", "--frequency", "6"}, {"TVX1 0107"}, ctl::ExitUsage,
     "", "set: --frequency was given more than once; give it once\nTry 'tempravoxctl set --help'", 0},
    {"status: --serial without its value", {"status", "--serial"}, {"TVX1 0107"}, ctl::ExitUsage, "",
     "tempravoxctl: status: --serial needs a value (--serial SERIAL)\n"
     "Try 'tempravoxctl status --help' for more information.\n",
     0},
    {"status: an empty serial number shows as such", {"status", "--serial", ""}, {"TVX1 0107"}, ctl::ExitNoSuchUnit,
     "", "no unit with serial number \"\" is attached (attached: TVX1)", 0},
    {"list: an option of another subcommand", {"list", "--serial", "X"}, {}, ctl::ExitUsage, "",
     "tempravoxctl: list: --serial is not an option of list\nTry 'tempravoxctl list --help'", 0},
    {"set: a misspelt option", {"set", "--freqency", "5"}, {"TVX1 0107"}, ctl::ExitUsage, "",
     "set: --freqency is not an option of set; did you mean --frequency?", 0},
    {"set: a fraction on 1.04", {"set", "--output", "off", "--frequency", "10.5"}, {"TVX1 0104"}, ctl::ExitRefused,
     "", "firmware 1.04 takes whole hertz from 1 to 1200000000 Hz, not 10.5; nothing was sent", 0},
    {"set: FLL on 1.05", {"set", "--fll", "on"}, {"TVX1 0105"}, ctl::ExitRefused, "",
     "firmware 1.05 has neither FLL mode nor reduced output power", 0},
    {"set: constellations on 1.06", {"set", "--gnss", "gps"}, {"TVX1 0106"}, ctl::ExitRefused, "",
     "no constellation or dynamic model setting", 0},
    {"set: BeiDou and GLONASS with GPS", {"set", "--gnss", "GPS,beidou,glonass"}, {"TVX1 0107"}, ctl::ExitRefused,
     "", "BeiDou and GLONASS together exclude GPS, SBAS and Galileo", 0},
    {"set several, read back",
     {"set", "--frequency", "12.25", "--output", "on", "--power", "normal", "--fll", "off", "--gnss", "gps,beidou",
      "--model", "portable"},
     {"TVX1 0107"}, ctl::ExitOk,
     "serial          TVX1\nmanufacturer    Tvox\nproduct         KSQ-5528\nfirmware        1.07\noutput          on\n"
     "frequency       12.25 Hz\nfll             off\npower           normal\ngnss            gps,beidou\n"
     "model           portable\nantenna current 23\n",
     "", 6},
    {"reset without --yes sends nothing", {"reset"}, {"TVX1 0106"}, ctl::ExitOk,
     "would return unit TVX1 (firmware 1.06) to its factory defaults: output on at 10000000 Hz, FLL off, normal "
     "power.\nNothing was sent; run again with --yes to do it.\n",
     "", 0},
    {"reset --yes", {"reset", "--yes", "--json"}, {"TVX1 0107"}, ctl::ExitOk,
     "{\"antennaCurrent\":23,\"dynamicModel\":\"stationary\",\"dynamicModelCode\":2,\"firmware\":\"1.07\","
     "\"fll\":false,\"frequencyHz\":10000000.0,\"gnss\":[\"gps\",\"sbas\",\"galileo\",\"glonass\"],\"lowPower\":false,"
     "...",
     "", 6},
    {"--version", {"--version"}, {}, ctl::ExitOk, "tempravoxctl 1.07...", "", 0},
    {"no subcommand", {}, {}, ctl::ExitUsage, "", "a subcommand is needed: list, status,", 0},
    {"an unknown subcommand", {"frobnicate"}, {}, ctl::ExitUsage, "",
     "tempravoxctl: 'frobnicate' is not a subcommand; the subcommands are list, status, watch, set, reset, doctor",
     0},
    {"a misspelt subcommand", {"lst"}, {}, ctl::ExitUsage, "", "'lst' is not a subcommand; did you mean list?\n", 0},
    {"two letters swapped", {"stauts"}, {}, ctl::ExitUsage, "", "did you mean status?", 0},
};

// CtlOnBus also serves the plain TEST_F tests below, so the row parameter is added here and not in
// the shared fixture.
class Commands : public CtlOnBus, public testing::WithParamInterface<CommandCase> {};

TEST_P(Commands, PrintTheirDataAndErrorsAndExitWithTheirStatus)
{
    const CommandCase& c = GetParam();
    // Kept so that the reports can be counted once the command has run.
    std::vector<sim::SimulatedUnit*> units;
    for (const std::string& description : c.units) {
        std::istringstream words(description);
        std::string serial, version, fault;
        // With only two words the fault stays empty and matches neither comparison below.
        words >> serial >> version >> fault;
        sim::UnitDescription d = sim::UnitOfThisBuild();
        // Widens byte by byte, which is right for ASCII, control characters included; a UTF-8
        // serial would not be decoded.
        d.serial = std::u32string(serial.begin(), serial.end());
        // Base 16 puts the major version in the high byte: "0107" becomes 0x0107, listed as 1.07,
        // where base 10 would give 0x006B. A row without a version makes stoul throw.
        d.versionNumber = static_cast<std::uint16_t>(std::stoul(version, nullptr, 16));
        d.manufacturer = U"Tvox";
        d.product = U"KSQ-5528";
        if (fault == "short")
            d.inputReportLength = 0;
        // Every unit starts from the same known settings, which is where the values expected by
        // the status rows come from.
        sim::SimulatedUnit& unit = bus.attach(d, protocoltest::EverySettingSet());
        // A "short" unit stays openable, so the list row can tell "unusable" apart from
        // "permission denied".
        bus.setOpenable(unit, fault != "denied");
        units.push_back(&unit);
    }

    const ctl_test::Result result = run(c.args);

    EXPECT_EQ(result.status, c.status);
    // "serial          TVX1\n..." has 24 characters, so the first 21 are compared. Output shorter
    // than that fails the comparison, as substr then returns just what there is.
    if (c.out.size() >= 3 && c.out.ends_with("..."))
        EXPECT_EQ(result.out.substr(0, c.out.size() - 3), c.out.substr(0, c.out.size() - 3)) << result.out;
    else
        EXPECT_EQ(result.out, c.out);
    // An empty text is found in any string, so without this branch a row expecting silence would
    // accept every error message.
    if (c.err.empty())
        EXPECT_EQ(result.err, "");
    else
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    std::size_t sent = 0;
    for (const sim::SimulatedUnit* unit : units)
        sent += unit->receivedReports().size();
    // The sum does not tell which unit received a report.
    EXPECT_EQ(sent, c.sent);
    // Holds for the failing rows too: a command has to close what it opened on its error paths as
    // well.
    EXPECT_EQ(bus.openHandles(), 0);
}

// Values no unit takes are mistakes of the command line, refused before any unit is looked for.
TEST_F(CtlOnBus, FrequencyNoFirmwareTakesIsAUsageErrorNamingTheLimits)
{
    // A unit is attached so that a refusal cannot come from having none.
    sim::SimulatedUnit& unit = attach(U"TVX1");
    // Besides text that is no plain decimal number, the list has 1e400, too large for a double,
    // 0.89, just under the lowest value, and 1600000001, the upper limit itself, which is
    // excluded.
    for (const std::string text : {"-5", "nan", "inf", "1e400", "", "0x10", "abc", "10 ", "0.89", "1600000001"}) {
        SCOPED_TRACE(text);
        const ctl_test::Result result = run({"set", "--frequency", text});
        EXPECT_EQ(result.status, ctl::ExitUsage);
        EXPECT_NE(result.err.find("set: --frequency: '" + text + "': use a number of hertz from 0.9 up to 1600000001 "
                                  "(not included); firmware up to 1.04 takes whole hertz from 1 to 1200000000\n"),
                  std::string::npos)
            << result.err;
    }
    // Checked ahead of the accepted value below, which is a real set command on the same unit.
    EXPECT_TRUE(unit.receivedReports().empty());
    // Half a hertz above 1600000000 is still under the excluded limit, so the range must not end
    // at the whole number.
    EXPECT_EQ(run({"set", "--frequency", "1600000000.5"}).status, ctl::ExitOk);
}

// Scripts read standard output; a person at a terminal is told why nothing came.
TEST_F(CtlOnBus, ListOfNoUnitSaysSoOnATerminalOnly)
{
    // Four passes on an empty bus: text and JSON, each with errors going to a pipe and to a
    // terminal.
    for (const bool terminal : {false, true})
        for (const char* form : {"", "--json"}) {
            SCOPED_TRACE(std::string(terminal ? "terminal " : "pipe ") + form);
            environment.errorsToTerminal = terminal;
            std::vector<std::string> args{"list"};
            // The empty form means no further argument; pushing it would hand the command an empty
            // one.
            if (*form)
                args.push_back(form);
            const ctl_test::Result result = run(args);
            EXPECT_EQ(result.status, ctl::ExitOk);
            // JSON output stays a valid document when there is nothing to list, while the text
            // form prints nothing.
            EXPECT_EQ(result.out, *form ? "[]\n" : "");
            EXPECT_EQ(result.err, terminal ? "tempravoxctl: no unit attached (tempravoxctl doctor tells why one is "
                                             "not seen)\n"
                                           : "");
        }
    // With a unit present the terminal alone must not bring up the hint.
    attach(U"TVX1");
    environment.errorsToTerminal = true;
    EXPECT_EQ(run({"list"}).err, "");
}

// GoogleTest takes only letters, digits and underscores in these names and requires them to be
// unique: "list: none" becomes "list__none".
INSTANTIATE_TEST_SUITE_P(Table, Commands, testing::ValuesIn(Cases), [](const auto& info) {
    std::string name = info.param.legend;
    // The cast below matters because isalnum is undefined for negative values, which a plain char
    // can hold.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

}  // namespace
