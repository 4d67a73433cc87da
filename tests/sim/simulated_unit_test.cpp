// The simulated unit as the host sees it through the bus: framing of the stream into input reports,
// their pace, what reaches an open handle, and what the unit does with each command report.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <numeric>

#include "bus_walk.h"
#include "sim/simulated_platform.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t Vid = 0x1209;
constexpr std::uint16_t Pid = 0x0001;

// With the default length, an input report has three leading bytes (report ID, status flags,
// stream mark) and 62 stream bytes. Many numbers in the tests below follow from that 62.
sim::UnitDescription unit(std::u32string serial = U"A1", std::uint16_t inputLength = 65, std::uint16_t featureLength = 65)
{
    sim::UnitDescription d;
    d.vendorId = Vid;
    d.productId = Pid;
    d.serial = std::move(serial);
    d.manufacturer = U"Maker";
    d.product = U"Tempravox";
    d.inputReportLength = inputLength;
    d.featureReportLength = featureLength;
    return d;
}

// A receiver that emits given bytes at given moments of its clock and keeps what it was sent.
struct ScriptedReceiver : sim::StreamSource {
    // Bytes by the moment they are due. Chunks with the same moment keep the order in which they
    // were added.
    std::multimap<std::uint64_t, Bytes> script;
    // The time of every produce call, from which a test can see when the unit asked and on which
    // clock.
    std::vector<std::uint64_t> askedAt;
    std::vector<Bytes> received;

    void receiveUbx(const std::uint8_t* message, std::size_t length) override
    {
        received.emplace_back(message, message + length);
    }
    // Hands out everything due up to now, oldest first, and erases it so that it goes out once. A
    // chunk due between two calls waits for the later one: with calls 4 ms apart, bytes due at 30
    // come out at 32.
    void produce(std::uint64_t nowMs, Bytes& out) override
    {
        askedAt.push_back(nowMs);
        while (!script.empty() && script.begin()->first <= nowMs) {
            out.insert(out.end(), script.begin()->second.begin(), script.begin()->second.end());
            script.erase(script.begin());
        }
    }
};

// Counts 1, 2, 3 and so on, wrapping from 255 to 0. The first 255 bytes are therefore not zero and
// can be told from padding.
Bytes sequence(std::size_t count)
{
    Bytes bytes(count);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    return bytes;
}

// Cuts a read into whole reports and drops an incomplete tail. `length` must not be 0, or the loop
// would not advance.
std::vector<Bytes> split(const Bytes& bytes, std::size_t length)
{
    std::vector<Bytes> reports;
    for (std::size_t at = 0; at + length <= bytes.size(); at += length)
        reports.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    return reports;
}

class SimulatedUnitTest : public ::testing::Test {
protected:
    sim::SimulatedPlatform bus;

    // Looks the path up afresh on each call, which a test needs after a replug because the path
    // changes. It expects exactly one interface on the bus; with none, at() throws and ends the
    // test.
    platform::HANDLE openOnly()
    {
        const auto paths = simtest::interfacePaths(bus);
        EXPECT_EQ(paths.size(), 1u);
        return simtest::open(bus, paths.at(0));
    }

    // Reads in 10 ms steps for `ms` and returns every report that arrived.
    std::vector<Bytes> poll(platform::HANDLE handle, std::uint64_t ms, std::size_t length = 65)
    {
        std::vector<Bytes> reports;
        for (std::uint64_t t = 0; t < ms; t += 10) {
            // The clock moves before the read, so the first read already sees the reports of the
            // first 10 ms.
            bus.advance(10);
            const auto read = simtest::read(bus, handle);
            EXPECT_TRUE(read.ok);
            for (auto& report : split(read.bytes, length))
                reports.push_back(report);
        }
        return reports;
    }
};

TEST_F(SimulatedUnitTest, StreamIsFramedIntoReportsWithZeroPaddingAndFlagSet)
{
    sim::SimulatedUnit& u = bus.attach(unit());
    u.statusFlags = sim::StatusAntennaOk;
    const platform::HANDLE h = openOnly();
    const Bytes stream = sequence(150);  // 62 + 62 + 26
    u.queueStream(stream);

    // 20 ms is enough for three reports 4 ms apart, and too short for a status report to follow
    // them.
    const auto reports = poll(h, 20);
    ASSERT_EQ(reports.size(), 3u);
    Bytes carried;
    for (const Bytes& r : reports) {
        EXPECT_EQ(r[0], 0);
        EXPECT_EQ(r[1], sim::StatusAntennaOk);
        // A byte 2 other than zero marks a report with stream data; status reports have zero
        // there.
        EXPECT_NE(r[2], 0);
        carried.insert(carried.end(), r.begin() + 3, r.end());
    }
    EXPECT_EQ(Bytes(carried.begin(), carried.begin() + 150), stream);
    // Three reports carry 3 * 62 = 186 bytes. The stream fills 150 of them, which leaves 36 bytes
    // of padding.
    EXPECT_EQ(Bytes(carried.begin() + 150, carried.end()), Bytes(36, 0));
}

TEST_F(SimulatedUnitTest, StreamTricklingInIsPaddedOnlyAfterTheBurstEnds)
{
    sim::SimulatedUnit& u = bus.attach(unit());
    auto receiver = std::make_unique<ScriptedReceiver>();
    // 10 bytes at every endpoint moment for 40 ms, then silence: 100 bytes that must arrive unbroken.
    for (std::uint64_t at = 4; at <= 40; at += 4)
        receiver->script.emplace(at, Bytes(10, static_cast<std::uint8_t>(at)));
    // The unit takes ownership of the receiver. It was attached at time 0, so the moments in the
    // script equal bus time here.
    u.setReceiver(std::move(receiver));
    const platform::HANDLE h = openOnly();

    const auto reports = poll(h, 60);
    Bytes carried;
    // Leaves out status reports, which have no stream bytes and would put zeros between the
    // chunks.
    for (const Bytes& r : reports)
        if (r[2] != 0)
            carried.insert(carried.end(), r.begin() + 3, r.end());
    // The 100 bytes go out as 62 and 38, the second report filled up with 24 zeros.
    ASSERT_EQ(carried.size(), 2 * 62u);  // one whole report, then the rest padded once the burst ended
    // Each byte holds the moment of its chunk: byte 37 belongs to the fourth chunk and must be 16.
    // Padding put in during the burst would shift the bytes and show here.
    for (std::size_t i = 0; i < 100; ++i)
        EXPECT_EQ(carried[i], 4 * (i / 10 + 1)) << i;
    EXPECT_EQ(Bytes(carried.begin() + 100, carried.end()), Bytes(24, 0));
}

TEST_F(SimulatedUnitTest, UnpluggingLosesWhatTheUnitHadNotSent)
{
    sim::SimulatedUnit& u = bus.attach(unit());
    platform::HANDLE h = openOnly();
    // Enough for four reports. The first two leave at 4 and 8 ms, so the unplug after 10 ms
    // catches the other two still in the unit.
    u.queueStream(sequence(62 * 4));
    ASSERT_EQ(poll(h, 10).size(), 2u);

    bus.detach(u);
    bus.CloseHandle(h);
    bus.advance(5000);
    bus.reattach(u);
    // The old handle died with the unplug, so the test needs a new one, found through a new
    // enumeration.
    h = openOnly();
    for (const Bytes& r : poll(h, 300))
        EXPECT_EQ(r[2], 0) << "a stream byte from before the unplug";
}

// The clock readings are 3, 4, 12, 112 and 122 ms. Stream reports leave at 4, 8, 12, 16 and 20 ms,
// and the status report follows at 120 ms, 100 ms after the last of them.
TEST_F(SimulatedUnitTest, StreamReportsFollowThePaceOfTheEndpoint)
{
    sim::SimulatedUnit& u = bus.attach(unit());
    const platform::HANDLE h = openOnly();
    u.queueStream(sequence(62 * 5));

    bus.advance(3);
    EXPECT_TRUE(simtest::read(bus, h).bytes.empty());
    bus.advance(1);  // 4 ms: the first report
    EXPECT_EQ(simtest::read(bus, h).bytes.size(), 65u);
    bus.advance(8);  // two more
    EXPECT_EQ(simtest::read(bus, h).bytes.size(), 2 * 65u);
    bus.advance(100);  // the last two, then silence until a status report is due 100 ms after them
    EXPECT_EQ(simtest::read(bus, h).bytes.size(), 2 * 65u);
    bus.advance(10);
    const auto status = simtest::read(bus, h).bytes;
    ASSERT_EQ(status.size(), 65u);
    EXPECT_EQ(status[2], 0);
}

TEST_F(SimulatedUnitTest, WithoutStreamTheUnitSendsAStatusReportEveryIdleInterval)
{
    sim::SimulatedUnit& u = bus.attach(unit());
    u.statusFlags = sim::StatusGpsSignalOk;
    const platform::HANDLE h = openOnly();

    const auto reports = poll(h, 1000);
    ASSERT_EQ(reports.size(), 10u);  // at 4, 104, ..., 904 ms
    for (const Bytes& r : reports) {
        EXPECT_EQ(r[1], sim::StatusGpsSignalOk);
        EXPECT_EQ(r[2], 0);
    }
}

TEST_F(SimulatedUnitTest, ReceiverIsAskedMomentByMomentOnTheClockOfItsFirstAttach)
{
    // Moves bus time away from zero before the attach, so that the receiver's clock, which starts
    // at the attach, cannot be confused with it.
    bus.advance(1000);
    sim::SimulatedUnit& u = bus.attach(unit());
    auto receiver = std::make_unique<ScriptedReceiver>();
    // The reference stays usable after the move, because only the ownership passes to the unit.
    ScriptedReceiver& rx = *receiver;
    rx.script.emplace(30, Bytes{0xB5, 0x62});
    rx.script.emplace(500, Bytes{0x01});  // produced while nobody listens: lost
    u.setReceiver(std::move(receiver));
    const platform::HANDLE h = openOnly();

    // One large step must still ask the receiver moment by moment: the bytes due at 30 go out in
    // the report of 32 ms and not at the end of the step.
    bus.advance(100);
    const auto reports = split(simtest::read(bus, h).bytes, 65);
    ASSERT_EQ(reports.size(), 2u);  // the status report at 4 ms, then the stream at 32 ms
    EXPECT_EQ(reports[1][3], 0xB5);
    EXPECT_EQ(rx.askedAt.front(), 0u);
    EXPECT_EQ(rx.askedAt.back(), 100u);

    bus.CloseHandle(h);
    // Takes the receiver's clock from 100 to 1100 with no handle open. The byte due at 500 is
    // produced in that time and dropped, so the new handle must not see it.
    bus.advance(1000);
    const platform::HANDLE again = openOnly();
    bus.advance(8);
    for (const Bytes& r : split(simtest::read(bus, again).bytes, 65))
        EXPECT_EQ(r[2], 0);
    // 100 + 1000 + 8: the clock ran on while no handle was open.
    EXPECT_EQ(rx.askedAt.back(), 1108u);
}

TEST_F(SimulatedUnitTest, OnlyHandlesOpenWhenAReportIsSentReceiveIt)
{
    sim::SimulatedUnit& u = bus.attach(unit());
    u.queueInputReport(Bytes(65, 7));  // queued by a test: waits for a listener
    const auto path = simtest::interfacePaths(bus).at(0);
    const platform::HANDLE first = simtest::open(bus, path);
    bus.advance(10);
    // Opened at 10 ms, after the reports had gone out. Each handle has its own queue, so this one
    // starts empty while the first still holds two reports.
    const platform::HANDLE second = simtest::open(bus, path, platform::FILE_FLAG_OVERLAPPED);

    EXPECT_EQ(split(simtest::read(bus, second).bytes, 65).size(), 0u);
    const auto firstReports = split(simtest::read(bus, first).bytes, 65);
    ASSERT_EQ(firstReports.size(), 2u);
    EXPECT_EQ(firstReports[0], Bytes(65, 7));
}

// hidraw keeps the first reports that did not fit (as measured through a real kernel), Windows the last.
TEST_F(SimulatedUnitTest, HostQueueWhenNotReadInTime)
{
    struct Case {
        sim::SimulatedPlatform::InputQueue queue;
        std::size_t kept;
        // Fill value of the oldest report kept, which is also its number in the order of queueing.
        std::uint8_t first;
    };
    const Case cases[] = {
        {sim::SimulatedPlatform::InputQueue::Hidraw, 63, 0},
        {sim::SimulatedPlatform::InputQueue::Windows, 32, 70 - 32},
    };
    for (const Case& c : cases) {
        sim::SimulatedPlatform host;
        host.inputQueue = c.queue;
        sim::SimulatedUnit& u = host.attach(unit());
        const platform::HANDLE h = simtest::open(host, simtest::interfacePaths(host).at(0));
        // Each report is filled with its own number, so byte 0 here tells which reports survived.
        // The clock does not move, so no status report takes a place in the queue.
        for (int i = 0; i < 70; ++i)
            u.queueInputReport(Bytes(65, static_cast<std::uint8_t>(i)));

        // One read is enough: its default 13000 bytes hold 200 reports of 65.
        const auto reports = split(simtest::read(host, h).bytes, 65);
        ASSERT_EQ(reports.size(), c.kept);
        EXPECT_EQ(reports.front()[0], c.first);
        // The kept reports run without a gap: 0 to 62 for hidraw, 38 to 69 for Windows.
        EXPECT_EQ(reports.back()[0], c.first + c.kept - 1);
    }
}

// The three leading bytes leave no room for stream data in a report of 3 bytes or fewer. Length 0
// sends nothing; lengths 1 and 3 still give a status report every 100 ms, even with stream bytes
// waiting.
TEST_F(SimulatedUnitTest, ShortInputReportsCarryNoStream)
{
    struct Case {
        std::uint16_t length;
        std::size_t reportsInOneSecond;
    };
    for (const Case c : {Case{0, 0}, Case{1, 10}, Case{3, 10}}) {
        sim::SimulatedPlatform shortBus;
        sim::SimulatedUnit& u = shortBus.attach(unit(U"S", c.length));
        u.queueStream(sequence(10));
        const platform::HANDLE h = simtest::open(shortBus, simtest::interfacePaths(shortBus).at(0));
        // Counts bytes instead of splitting into reports, because splitting by length 0 would not
        // end. The expected sums are 0, 10 and 30.
        std::size_t bytes = 0;
        for (int t = 0; t < 100; ++t) {
            shortBus.advance(10);
            bytes += simtest::read(shortBus, h).bytes.size();
        }
        EXPECT_EQ(bytes, c.reportsInOneSecond * c.length) << "length " << c.length;
    }
}

TEST_F(SimulatedUnitTest, CommandReportsAreRecordedAndActedOnByCode)
{
    sim::SimulatedUnit& u = bus.attach(unit());
    auto receiver = std::make_unique<ScriptedReceiver>();
    ScriptedReceiver& rx = *receiver;
    u.setReceiver(std::move(receiver));
    const platform::HANDLE h = openOnly();

    // Byte 0 is the report ID and byte 1 the command code; the arguments start at byte 2.
    Bytes identify(65, 0);
    identify[1] = 2;
    Bytes cfgMsg(65, 0);  // CFG-MSG, 8 bytes: NAV-PVT at rate 1 on port 0
    // A UBX message without sync bytes and checksum: class, ID, the payload length 8 in little
    // endian, then the 8 payload bytes.
    const Bytes body{0x06, 0x01, 0x08, 0x00, 0x01, 0x07, 0x01, 0, 0, 0, 0, 0};
    cfgMsg[1] = 8;
    std::copy(body.begin(), body.end(), cfgMsg.begin() + 2);
    // Byte 4 of the report is the low byte of the payload length, so this message claims 255
    // bytes. The transfer itself still succeeds and is recorded; only the receiver gets nothing.
    Bytes tooLong = cfgMsg;  // a payload length beyond the report is not passed on
    tooLong[4] = 0xFF;
    Bytes outputOff(65, 0);
    outputOff[1] = 1;

    for (const Bytes* report : {&identify, &identify, &cfgMsg, &tooLong, &outputOff})
        EXPECT_TRUE(bus.HidD_SetFeature(h, report->data(), 65));

    EXPECT_EQ(u.blinkCount(), 2);
    ASSERT_EQ(rx.received.size(), 1u);
    // The receiver gets the 12 bytes that the length field accounts for, without the zeros that
    // fill the rest of the report.
    EXPECT_EQ(rx.received[0], body);
    EXPECT_FALSE(u.configuration().settings().outputEnabled);
    EXPECT_EQ(u.receivedReports().size(), 5u);
    EXPECT_EQ(u.receivedReports()[2], cfgMsg);
}

TEST_F(SimulatedUnitTest, FeatureTransfersNeedABufferForTheWholeReportOfId0)
{
    sim::SimulatedUnit& u = bus.attach(unit(U"A1", 65, 21));
    const platform::HANDLE h = openOnly();
    // The 0xEE fill shows how far a transfer writes: a 21-byte report must leave byte 21 alone
    // although the buffer has room for 65.
    Bytes buffer(65, 0xEE);
    buffer[0] = 0;

    // One byte less than the 21 of the feature report is refused.
    EXPECT_FALSE(bus.HidD_GetFeature(h, buffer.data(), 20));
    ASSERT_TRUE(bus.HidD_GetFeature(h, buffer.data(), 65));
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 21), u.configuration().featureReport(21));
    EXPECT_EQ(buffer[21], 0xEE);
    buffer[0] = 1;
    EXPECT_FALSE(bus.HidD_GetFeature(h, buffer.data(), 65));
    EXPECT_FALSE(bus.HidD_SetFeature(h, buffer.data(), 65));

    u.failSetFeature = true;
    buffer[0] = 0;
    EXPECT_FALSE(bus.HidD_SetFeature(h, buffer.data(), 65));
    // Covers both refused sends, the one with the wrong ID and the one with the fault switched on:
    // neither is recorded.
    EXPECT_TRUE(u.receivedReports().empty());
}

// A unit that numbers its reports: its ID leads every input and feature report, and a feature
// transfer naming report 0 is refused.
TEST_F(SimulatedUnitTest, NumberedReportsCarryTheUnitsId)
{
    sim::UnitDescription d = unit();
    d.reportId = 3;
    sim::SimulatedUnit& u = bus.attach(d);
    const platform::HANDLE h = openOnly();
    u.queueStream({0xB5, 0x62});
    // The two stream bytes do not fill a report, so they go out padded once no more follow, which
    // happens within these 10 ms.
    bus.advance(10);
    const auto reports = split(simtest::read(bus, h).bytes, 65);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front()[0], 3);
    EXPECT_EQ(reports.front()[3], 0xB5);

    // An all-zero buffer names report 0, which this unit does not have.
    Bytes buffer(65, 0);
    EXPECT_FALSE(bus.HidD_GetFeature(h, buffer.data(), 65));
    EXPECT_FALSE(bus.HidD_SetFeature(h, buffer.data(), 65));
    buffer[0] = 3;
    ASSERT_TRUE(bus.HidD_GetFeature(h, buffer.data(), 65));
    EXPECT_EQ(buffer[0], 3);
    // Byte 0 is left out of the comparison because the transfer puts the unit's own ID there; the
    // rest must match the stored configuration.
    const Bytes stored = u.configuration().featureReport(65);
    EXPECT_EQ(Bytes(buffer.begin() + 1, buffer.end()), Bytes(stored.begin() + 1, stored.end()));
    buffer[1] = 1;  // output enable, off
    buffer[2] = 0;
    ASSERT_TRUE(bus.HidD_SetFeature(h, buffer.data(), 65));
    EXPECT_FALSE(u.configuration().settings().outputEnabled);
    // The record keeps the report as it was sent, ID included.
    EXPECT_EQ(u.receivedReports().back()[0], 3);
}

}  // namespace
