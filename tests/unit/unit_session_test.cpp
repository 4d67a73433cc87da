// UnitSession on the simulated bus: opening by the whole serial, the firmware rules and refusals of
// every setting, the factory reset, the read-back and the stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/hex.h"
#include "sim/simulated_platform.h"
#include "sim/simulated_receiver.h"
#include "unit/unit_session.h"

namespace {

using testing_hex::Hex;
using unit::UnitError;

// Drives a UnitSession against a simulated unit and compares what the unit received, and what the
// session or sink reports, with the expected bytes and results. Unit describes the device and Sent
// renders the reports it got as hex text. A test attaches the unit, opens the session by serial,
// calls settings or polls, then looks at both ends. Most expectations depend on the version number
// given to Unit, since it decides which commands exist and how they are encoded.
sim::UnitDescription Unit(std::u32string serial, std::uint16_t version = 0x0107, std::uint16_t featureLength = 21)
{
    sim::UnitDescription d = sim::UnitOfThisBuild();
    d.serial = std::move(serial);
    d.versionNumber = version;
    d.featureReportLength = featureLength;
    d.manufacturer = U"Tvox";
    return d;
}

// Report ID, code and argument bytes up to the last that is not zero (at least three bytes).
std::vector<std::string> Sent(const sim::SimulatedUnit& unit)
{
    std::vector<std::string> sent;
    // Each report is taken by copy, so cutting its padding leaves the unit's own record whole.
    for (std::vector<std::uint8_t> report : unit.receivedReports()) {
        // Zeros at the end of an argument go as well: 10 MHz is 0x00989680, sent low byte first as
        // 80 96 98 00, and reads \"80 96 98\" here. The three-byte floor keeps \"00 01 00\",
        // output off, from losing its argument.
        while (report.size() > 3 && report.back() == 0)
            report.pop_back();
        sent.push_back(Hex(report));
    }
    return sent;
}

TEST(UnitSession, OpensTheUnitWithTheWholeSerial)
{
    sim::SimulatedPlatform bus;
    bus.attach(Unit(U"TVXC", 0x0106));
    bus.attach(Unit(U"TVX\u0143", 0x0107));
    unit::UnitSession session(bus);

    // U+0143 has the low byte of \"C\", so a comparison by low bytes would take the first unit,
    // 1.06, instead.
    EXPECT_EQ(session.open(u"TVX\u0143"), UnitError::None);
    EXPECT_EQ(session.firmware().versionNumber, 0x0107);
    EXPECT_EQ(session.capabilities().FeatureReportByteLength, 21);
    // An open unit holds two handles.
    EXPECT_EQ(bus.openHandles(), 2);

    // A start of a serial is no match. The failed open has also given up the unit opened before,
    // so both of its handles are closed.
    EXPECT_EQ(session.open(u"TVX"), UnitError::NotFound);
    EXPECT_FALSE(session.isOpen());
    EXPECT_EQ(bus.openHandles(), 0);
}

struct SettingRow {
    const char* legend;
    std::uint16_t version;
    // The table's generic lambdas capture nothing and so convert to this pointer type, with auto&
    // taken as UnitSession&.
    UnitError (*apply)(unit::UnitSession& session);
    UnitError result;
    const char* sent;  // the report, or "" for none
};

// GoogleTest finds this by argument-dependent lookup and prints the legend for a failed row
// instead of the bytes of the struct.
void PrintTo(const SettingRow& row, std::ostream* out) { *out << row.legend; }

class Setting : public testing::TestWithParam<SettingRow> {};

TEST_P(Setting, IsCheckedAgainstTheFirmwareBeforeAnythingIsSent)
{
    const SettingRow& row = GetParam();
    sim::SimulatedPlatform bus;
    sim::SimulatedUnit& unit = bus.attach(Unit(U"S", row.version));
    unit::UnitSession session(bus);
    // Opening succeeds for major 2 as well; the refusal comes only when a command is tried.
    ASSERT_EQ(session.open(u"S"), UnitError::None);

    EXPECT_EQ(row.apply(session), row.result);
    // The whole list is compared, so an accepted setting must send exactly one report and a
    // refused one none, and opening must not have sent anything either.
    EXPECT_EQ(Sent(unit), *row.sent ? std::vector<std::string>{row.sent} : std::vector<std::string>{});
}

// Code 04 carries whole hertz in four bytes, low byte first: 1200000000 is 0x47868C00, sent as 00
// 8C 86 47. Code 06 puts a 32-bit binary fraction before the whole hertz: 0.25 is 0x40000000, sent
// as 00 00 00 40, followed by 0A for 10. For constellations, 0x48 passes alone, while 0x49 adds
// bit 0 to the same two bits and is not allowed.
INSTANTIATE_TEST_SUITE_P(
    Firmware, Setting,
    testing::Values(
        SettingRow{"1.04 takes whole hertz", 0x0104, [](auto& s) { return s.setFrequency(1200000000); },
                   UnitError::None, "00 04 00 8C 86 47"},
        SettingRow{"1.04 refuses a fraction", 0x0104, [](auto& s) { return s.setFrequency(10.5); },
                   UnitError::OutOfRange, ""},
        SettingRow{"1.04 refuses more than 1.2 GHz", 0x0104, [](auto& s) { return s.setFrequency(1200000001); },
                   UnitError::OutOfRange, ""},
        SettingRow{"1.07 takes the fraction", 0x0107, [](auto& s) { return s.setFrequency(10.25); },
                   UnitError::None, "00 06 00 00 00 40 0A"},
        SettingRow{"1.07 refuses 1.6 GHz and a hertz", 0x0107, [](auto& s) { return s.setFrequency(1600000001); },
                   UnitError::OutOfRange, ""},
        SettingRow{"output off", 0x0104, [](auto& s) { return s.setOutput(false); }, UnitError::None, "00 01 00"},
        SettingRow{"FLL from 1.06", 0x0106, [](auto& s) { return s.setFll(true); }, UnitError::None, "00 0B 01"},
        SettingRow{"no FLL on 1.05", 0x0105, [](auto& s) { return s.setFll(true); }, UnitError::NotSupported, ""},
        SettingRow{"low power from 1.06", 0x0106, [](auto& s) { return s.setLowPower(true); }, UnitError::None,
                   "00 0D 01"},
        SettingRow{"constellations from 1.07", 0x0107, [](auto& s) { return s.setConstellations(0x48); },
                   UnitError::None, "00 07 48"},
        SettingRow{"no constellations on 1.06", 0x0106, [](auto& s) { return s.setConstellations(0x01); },
                   UnitError::NotSupported, ""},
        SettingRow{"BeiDou and GLONASS exclude GPS", 0x0107, [](auto& s) { return s.setConstellations(0x49); },
                   UnitError::NotAllowed, ""},
        SettingRow{"dynamic model", 0x0107, [](auto& s) { return s.setDynamicModel(8); }, UnitError::None,
                   "00 09 08"},
        SettingRow{"major 2 is sent nothing", 0x0200, [](auto& s) { return s.setOutput(true); },
                   UnitError::RefusedFirmware, ""},
        SettingRow{"major 2 is not blinked", 0x0200, [](auto& s) { return s.identify(); },
                   UnitError::RefusedFirmware, ""}));

TEST(UnitSession, CommandsTheFeatureReportCannotHoldAreNotSent)
{
    sim::SimulatedPlatform bus;
    // A feature report of 13 bytes is too short for the message rates but ample for the output
    // switch.
    sim::SimulatedUnit& unit = bus.attach(Unit(U"S", 0x0107, 13));
    unit::UnitSession session(bus);
    ASSERT_EQ(session.open(u"S"), UnitError::None);

    EXPECT_EQ(session.setNavigationMessageRates(1), UnitError::ReportTooShort);
    EXPECT_EQ(session.setOutput(true), UnitError::None);
    // Only the second command appears: the refused one was not sent cut short, and it did not stop
    // the next.
    EXPECT_EQ(Sent(unit), (std::vector<std::string>{"00 01 FF"}));
}

TEST(UnitSession, FactoryResetSendsTheDefaultsOfItsFirmware)
{
    struct Case {
        std::uint16_t version;
        std::vector<std::string> sent;
        std::vector<std::uint32_t> sleeps;
    };
    // Newer firmware gets a longer sequence: 1.06 takes the frequency with its fraction and adds
    // FLL and low power, and 1.07 adds constellations and dynamic model. The order of the reports
    // and the number of pauses are both part of the expectation.
    const Case cases[] = {
        {0x0104, {"00 01 FF", "00 04 80 96 98"}, {}},
        {0x0106, {"00 01 FF", "00 06 00 00 00 00 80 96 98", "00 0B 00", "00 0D 00"}, {10, 10}},
        {0x0107,
         {"00 01 FF", "00 06 00 00 00 00 80 96 98", "00 0B 00", "00 0D 00", "00 07 47", "00 09 02"},
         {10, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        sim::SimulatedPlatform bus;
        // The unit starts with the output off and FLL on, the opposite of what the reset sends for
        // them.
        sim::SimulatedUnit& unit = bus.attach(Unit(U"S", c.version), {.outputEnabled = false, .fll = true});
        unit::UnitSession session(bus);
        ASSERT_EQ(session.open(u"S"), UnitError::None);

        EXPECT_EQ(session.factoryReset(), UnitError::None);
        EXPECT_EQ(Sent(unit), c.sent);
        EXPECT_EQ(bus.sleeps(), c.sleeps);
    }
}

TEST(UnitSession, ReadsBackWhatItSet)
{
    sim::SimulatedPlatform bus;
    bus.attach(Unit(U"S", 0x0107));
    unit::UnitSession session(bus);
    ASSERT_EQ(session.open(u"S"), UnitError::None);
    // A quarter is exact both in a double and in the 32-bit fraction, so the read-back can be
    // compared for equality without a tolerance.
    ASSERT_EQ(session.setFrequency(10000000.25), UnitError::None);
    ASSERT_EQ(session.setLowPower(true), UnitError::None);
    ASSERT_EQ(session.setConstellations(0x09), UnitError::None);
    ASSERT_EQ(session.setDynamicModel(0), UnitError::None);

    protocol::Configuration c;
    ASSERT_EQ(session.readConfiguration(c), UnitError::None);
    EXPECT_EQ(c.layout, 1);
    EXPECT_EQ(c.frequencyHz(), 10000000.25);
    EXPECT_EQ(c.lowPower, true);
    // This test never sets FLL, so the value read is the one the unit started with.
    EXPECT_EQ(c.fll, false);
    EXPECT_EQ(c.gnssMask, 0x09);
    EXPECT_EQ(c.dynamicModel, 0);

    const unit::UnitIdentity identity = session.readIdentity();
    EXPECT_EQ(identity.manufacturer, std::u16string(u"Tvox"));
}

// The stream as the sink hears it: each read's status flags first, then every frame that passed.
class RecordingSink : public unit::StreamSink {
public:
    void status(std::uint8_t flags) override { events.push_back("status " + std::to_string(flags)); }
    void pvt(const gnss::NavPvt&) override { events.push_back("pvt"); }
    void frame(const gnss::UbxFrame& frame, bool navigation) override
    {
        // The message number is written in decimal, and the suffix shows whether the session
        // counted the frame as navigation.
        events.push_back("frame " + std::to_string(frame.msgId) + (navigation ? " nav" : ""));
    }
    std::vector<std::string> events;
};

TEST(UnitSession, PollHandsTheSinkTheStatusThenEachFrame)
{
    sim::SimulatedPlatform bus;
    sim::SimulatedUnit& unit = bus.attach(Unit(U"S"));
    // 2^30 ms is over twelve days, so no idle report falls into this test and adds a status of its
    // own.
    unit.idleReportIntervalMs = 1u << 30;
    unit::UnitSession session(bus);
    ASSERT_EQ(session.open(u"S"), UnitError::None);
    RecordingSink sink;
    ASSERT_EQ(session.poll(sink), UnitError::None);  // whatever the unit sent on attach
    sink.events.clear();

    std::vector<std::uint8_t> pvt(92, 0);
    // The short frame of class 0A is not navigation and is queued first, so the check covers both
    // the order of frames and the flag.
    unit.queueStream(sim::UbxFrame(0x0A, 0x04, std::vector<std::uint8_t>{1, 2, 3}));
    unit.queueStream(sim::UbxFrame(0x01, 0x07, pvt));
    bus.advance(100);
    ASSERT_EQ(session.poll(sink), UnitError::None);

    ASSERT_FALSE(sink.events.empty());
    // rfind from position 0 tests for a prefix; the value of the flags is left open.
    EXPECT_EQ(sink.events.front().rfind("status ", 0), 0u);
    // One status and then both frames means a single read carried them. A NAV-PVT reaches the sink
    // twice, decoded through pvt first and then as a raw frame.
    EXPECT_EQ(std::vector<std::string>(sink.events.begin() + 1, sink.events.end()),
              (std::vector<std::string>{"frame 4", "pvt", "frame 7 nav"}));
    EXPECT_EQ(session.counters().frames, 2u);
    EXPECT_EQ(session.counters().navigationMessages, 1u);

    bus.detach(unit);
    // A failed read closes the session by itself, so the caller need not close it to release the
    // handles.
    EXPECT_EQ(session.poll(sink), UnitError::ReadFailed);
    EXPECT_FALSE(session.isOpen());
    EXPECT_EQ(bus.openHandles(), 0);
}

// A frame cut short by an unplug must not swallow the first bytes the unit sends after it is opened
// again.
TEST(UnitSession, OpeningStartsTheParserAfresh)
{
    sim::SimulatedPlatform bus;
    bus.attach(Unit(U"S"));
    unit::UnitSession session(bus);
    RecordingSink sink;
    const std::vector<std::uint8_t> frame = sim::UbxFrame(0x0A, 0x04, std::vector<std::uint8_t>(40, 7));
    // The frame has 48 bytes, 40 of payload and 8 of framing, so the parser is left waiting for 28
    // more. Kept across open, that state would take the first 28 bytes of the next frame as the
    // missing rest, and the complete frame would be lost.
    session.feed(std::span(frame).first(20), sink);
    ASSERT_EQ(session.open(u"S"), UnitError::None);
    session.feed(frame, sink);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"frame 4"}));
}

}  // namespace
