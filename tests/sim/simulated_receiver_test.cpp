// The simulated receiver: real frames, the messages CFG-MSG switches, and a scenario that looks like a
// receiver's: warm-up, fix, moving sky, drifting clock.
#include "handlers/gnss_window.h"

#include <algorithm>
#include <set>

#include "gnss/nav_records.h"

namespace gnss_test {
namespace {

using sim::SimulatedReceiver;

// CFG-MSG as command 8 carries it: class 06, id 01, length, payload.
std::vector<std::uint8_t> cfgMsg(std::uint8_t msgClass, std::uint8_t msgId, std::vector<std::uint8_t> rates)
{
    // The length counts the class, the id and the rates: six rates give 8, one gives 3, and none
    // gives 2, which is a poll. Its high byte can stay 0 for lists this short.
    std::vector<std::uint8_t> m{0x06, 0x01, static_cast<std::uint8_t>(rates.size() + 2), 0x00, msgClass, msgId};
    m.insert(m.end(), rates.begin(), rates.end());
    return m;
}

// The 8-byte form, with one rate for each of six ports; only port 0 is given a rate here.
std::vector<std::uint8_t> allPorts(std::uint8_t msgClass, std::uint8_t msgId, std::uint8_t port0Rate)
{
    return cfgMsg(msgClass, msgId, {port0Rate, 0, 0, 0, 0, 0});
}

// The message goes in without sync bytes or checksum, starting at its class.
void tell(SimulatedReceiver& receiver, const std::vector<std::uint8_t>& message)
{
    receiver.receiveUbx(message.data(), message.size());
}

void switchOnNavMessages(SimulatedReceiver& receiver)
{
    for (const std::uint8_t id : {0x35, 0x22, 0x07})
        tell(receiver, allPorts(0x01, id, 1));
}

// Drives one receiver by its virtual time in milliseconds and feeds its output to the window's
// parser. Frames and raw bytes pile up over the whole test, so counts after a second runTo include
// those of the first.
class Receiver : public GnssWindow {
protected:
    // Runs the receiver up to nowMs and parses what it sent.
    void runTo(std::uint64_t nowMs)
    {
        std::vector<std::uint8_t> out;
        receiver.produce(nowMs, out);
        // The raw bytes are kept as well, for the tests that look at the NMEA text between the
        // frames.
        stream.insert(stream.end(), out.begin(), out.end());
        feed(out);
    }
    std::vector<HandledFrame> framesOf(std::uint8_t msgClass, std::uint8_t msgId) const
    {
        std::vector<HandledFrame> found;
        for (const HandledFrame& f : handled)
            if (f.msgClass == msgClass && f.msgId == msgId)
                found.push_back(f);
        return found;
    }
    std::vector<gnss::NavSat> navSats() const
    {
        std::vector<gnss::NavSat> sats;
        // Each payload must decode, since the result is dereferenced unchecked; one that does not
        // is a failure of the receiver under test.
        for (const HandledFrame& f : framesOf(0x01, 0x35))
            sats.push_back(*gnss::DecodeNavSat(f.payload));
        return sats;
    }

    // A fixed seed, so that the exact counts and positions expected below repeat on every run.
    SimulatedReceiver receiver{7};
    std::vector<std::uint8_t> stream;
};

TEST_F(Receiver, NavMessagesAreOffUntilSwitchedOn)
{
    // One solution falls due each second, at 1000, 2000 and 3000 ms, hence three of each message
    // that is on by default.
    runTo(3000);
    EXPECT_TRUE(framesOf(0x01, 0x07).empty());
    EXPECT_TRUE(framesOf(0x01, 0x22).empty());
    EXPECT_TRUE(framesOf(0x01, 0x35).empty());
    EXPECT_EQ(framesOf(0x01, 0x03).size(), 3u);  // NAV-STATUS
    EXPECT_EQ(framesOf(0x01, 0x04).size(), 3u);  // NAV-DOP
    EXPECT_EQ(receiver.rate(0x01, 0x07), 0);
}

TEST_F(Receiver, EveryFrameParsesBackWithItsLengthOncePerSolution)
{
    switchOnNavMessages(receiver);
    runTo(20'000);
    EXPECT_EQ(framesOf(0x05, 0x01).size(), 3u);  // ACK-ACK for each CFG-MSG
    const auto pvts = framesOf(0x01, 0x07);
    const auto clocks = framesOf(0x01, 0x22);
    const auto sats = framesOf(0x01, 0x35);
    ASSERT_EQ(pvts.size(), 20u);
    ASSERT_EQ(clocks.size(), 20u);
    ASSERT_EQ(sats.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(pvts[i].payload.size(), 92u);
        EXPECT_EQ(clocks[i].payload.size(), 20u);
        const std::size_t numSvs = sats[i].payload.at(5);
        EXPECT_GE(numSvs, 20u);
        EXPECT_LE(numSvs, 40u);
        // An 8-byte head and 12 bytes per satellite, with the count in byte 5: 20 satellites make
        // 248 bytes.
        EXPECT_EQ(sats[i].payload.size(), 8 + 12 * numSvs);
        EXPECT_TRUE(pvts[i].actedOn && clocks[i].actedOn && sats[i].actedOn);
    }
    // Between the UBX frames there is nothing but NMEA sentences, each with a good checksum.
    std::size_t sentences = 0;
    for (std::size_t at = 0; at < stream.size();) {
        if (stream[at] == 0xB5) {
            ASSERT_EQ(stream.at(at + 1), 0x62);
            // Two sync bytes, class, id, two length bytes and two checksum bytes surround the
            // payload, with the length low byte first. A NAV-PVT of 92 bytes is therefore stepped
            // over as 100.
            at += 8 + (stream.at(at + 4) | stream.at(at + 5) << 8);
            continue;
        }
        // The text starts at the current position, so the offsets found in it are relative to
        // `at`.
        const std::string text(stream.begin() + static_cast<std::ptrdiff_t>(at), stream.end());
        ASSERT_EQ(text[0], '$') << "at " << at;
        const std::size_t star = text.find('*');
        ASSERT_NE(star, std::string::npos);
        std::uint8_t checksum = 0;
        // The NMEA checksum is the exclusive or of the characters between the dollar sign and the
        // star, neither included.
        for (std::size_t i = 1; i < star; ++i)
            checksum ^= static_cast<std::uint8_t>(text[i]);
        EXPECT_EQ(std::stoul(text.substr(star + 1, 2), nullptr, 16), checksum) << text.substr(0, star);
        ASSERT_EQ(text.substr(star + 3, 2), "\r\n");
        // Past the star, two hex digits, carriage return and line feed.
        at += star + 5;
        ++sentences;
    }
    // Two sentences for each of the 20 solutions.
    EXPECT_EQ(sentences, 40u);  // RMC and GGA
}

TEST_F(Receiver, CfgMsgSwitchesOnOffAndSetsTheRate)
{
    tell(receiver, allPorts(0x01, 0x07, 1));
    runTo(4000);
    EXPECT_EQ(framesOf(0x01, 0x07).size(), 4u);
    tell(receiver, allPorts(0x01, 0x07, 0));
    runTo(8000);
    EXPECT_EQ(framesOf(0x01, 0x07).size(), 4u);
    tell(receiver, cfgMsg(0x01, 0x07, {3}));  // the 3-byte form: the port it arrives on
    runTo(14'000);
    // Four from the first stretch, none while off, then two of the six solutions from 9000 to
    // 14'000 ms.
    EXPECT_EQ(framesOf(0x01, 0x07).size(), 6u);  // every third solution
    tell(receiver, cfgMsg(0x01, 0x22, {0, 1, 1, 1, 1, 1}));  // ports 1 to 5 lead nowhere
    runTo(16'000);
    EXPECT_TRUE(framesOf(0x01, 0x22).empty());
    tell(receiver, allPorts(0x01, 0x03, 0));  // default messages can be switched off too
    runTo(18'000);
    // One per solution up to 16'000 ms, then none for the last two.
    EXPECT_EQ(framesOf(0x01, 0x03).size(), 16u);
    // One for each message sent, including the one that enabled only ports 1 to 5: it is valid
    // even though nothing comes of it here.
    EXPECT_EQ(framesOf(0x05, 0x01).size(), 5u);
    EXPECT_TRUE(framesOf(0x05, 0x00).empty());
}

TEST_F(Receiver, PollIsAnsweredWithTheRates)
{
    tell(receiver, allPorts(0x01, 0x35, 4));
    tell(receiver, cfgMsg(0x01, 0x35, {}));
    // At time 0 no solution is due, so only replies come out.
    runTo(0);
    const auto replies = framesOf(0x06, 0x01);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload, (std::vector<std::uint8_t>{0x01, 0x35, 4, 0, 0, 0, 0, 0}));
}

// A message whose stated length disagrees with the bytes carried, or whose class is not CFG, gets
// no answer. One that is well formed but asks for something that does not exist gets a NAK. In no
// case may the rate change or an ACK be sent.
TEST_F(Receiver, CorruptedCfgMsgIsRefused)
{
    const struct {
        const char* legend;
        std::vector<std::uint8_t> message;
        std::size_t naks;
    } cases[] = {
        {"length says 9, 8 bytes carried", {0x06, 0x01, 0x09, 0x00, 0x01, 0x07, 1, 0, 0, 0, 0, 0}, 0},
        {"length high byte hit", {0x06, 0x01, 0x08, 0x01, 0x01, 0x07, 1, 0, 0, 0, 0, 0}, 0},
        {"cut after the header", {0x06, 0x01, 0x08}, 0},
        {"length 7: no such form", {0x06, 0x01, 0x07, 0x00, 0x01, 0x07, 1, 0, 0, 0, 0}, 1},
        {"class hit", {0x16, 0x01, 0x08, 0x00, 0x01, 0x07, 1, 0, 0, 0, 0, 0}, 0},
        {"message that does not exist", {0x06, 0x01, 0x08, 0x00, 0x01, 0x7E, 1, 0, 0, 0, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        SimulatedReceiver fresh(7);
        std::vector<std::uint8_t> out;
        fresh.receiveUbx(c.message.data(), c.message.size());
        fresh.produce(0, out);
        // The cases share the fixture's list of handled frames, so it is emptied to keep one
        // case's NAK out of the next one's count.
        handled.clear();
        feed(out);
        EXPECT_EQ(fresh.rate(0x01, 0x07), 0) << c.legend;
        EXPECT_EQ(framesOf(0x05, 0x00).size(), c.naks) << c.legend;
        EXPECT_TRUE(framesOf(0x05, 0x01).empty()) << c.legend;
    }
    // An empty message with a null pointer has to be tolerated; the test passes by getting through
    // it.
    receiver.receiveUbx(nullptr, 0);
}

TEST_F(Receiver, WarmUpThenAFixAtTheScenarioPosition)
{
    switchOnNavMessages(receiver);
    std::vector<std::string> utc, position;
    // The captions are sampled once per solution, so index i holds what the window showed after
    // solution i + 1.
    for (std::uint64_t t = 1000; t <= 12'000; t += 1000) {
        runTo(t);
        utc.push_back(form.UTC.Caption());
        position.push_back(form.GPSposition.Caption());
    }
    for (std::size_t i = 0; i < SimulatedReceiver::WarmUpSolutions; ++i) {
        EXPECT_EQ(utc[i], " Unknown") << i;
        EXPECT_EQ(position[i], " 0.000000, 0.000000, 0") << i;
    }
    EXPECT_EQ(utc[5], " 2024.02.28 23:59:56");
    // Four seconds after index 5 the clock passes midnight into the leap day, so a calendar that
    // omits 29 February fails here.
    EXPECT_EQ(utc[9], " 2024.02.29 00:00:00");
    EXPECT_EQ(position[5], " 47.376887, 8.541694, 408");
    EXPECT_EQ(position[11], position[5]);
    const auto pvts = framesOf(0x01, 0x07);
    // Byte 11 holds the validity flags, bit 0 for the date and bit 1 for the time.
    EXPECT_EQ(pvts[3].payload[11], 0x03);  // date and time known, not yet resolved
    EXPECT_EQ(pvts[0].payload[11], 0x00);
    EXPECT_TRUE(gnss::DecodeNavPvt(pvts[5].payload)->utcValid());

    // No satellite is used before the fix; after it, the chart shows those used.
    const auto sats = navSats();
    for (std::size_t i = 0; i < SimulatedReceiver::WarmUpSolutions; ++i)
        for (std::size_t k = 0; k < sats[i].numSvs; ++k)
            EXPECT_FALSE(sats[i].blocks[k].svUsed());
    EXPECT_GE(form.state.SatellitesUsed, 8);
    EXPECT_GT(form.state.AverageCno, 25);
}

TEST_F(Receiver, WithoutSkyNoFixNoTimeAndNoSatelliteHeard)
{
    // Replaced before anything has run, so that no frame comes from a receiver with open sky.
    receiver = SimulatedReceiver(7, SimulatedReceiver::Sky::Hidden);
    switchOnNavMessages(receiver);
    runTo(20'000);

    const auto pvts = framesOf(0x01, 0x07);
    ASSERT_EQ(pvts.size(), 20u);
    for (const HandledFrame& f : pvts) {
        const auto pvt = gnss::DecodeNavPvt(f.payload);
        EXPECT_EQ(f.payload[11], 0x00);  // valid: neither date nor time
        EXPECT_EQ(f.payload[20], 0);     // fixType: none
        EXPECT_EQ(pvt->numSV, 0);
    }
    for (const gnss::NavSat& sat : navSats())
        for (std::size_t k = 0; k < sat.numSvs; ++k) {
            EXPECT_EQ(sat.blocks[k].cno, 0);
            EXPECT_FALSE(sat.blocks[k].svUsed());
        }
    EXPECT_EQ(form.UTC.Caption(), " Unknown");
    EXPECT_EQ(form.GPSposition.Caption(), " 0.000000, 0.000000, 0");
    EXPECT_EQ(form.state.SatellitesUsed, 0);
    const std::string text(stream.begin(), stream.end());
    // The V marks the RMC data as void, and the time before it is left empty. In the GGA sentence
    // below, 0 is the quality for no fix and 00 the satellites used.
    EXPECT_NE(text.find("$GNRMC,,V,"), std::string::npos);
    EXPECT_NE(text.find("$GNGGA,,,,,,0,00,"), std::string::npos);
}

TEST_F(Receiver, SkyAndClockChangeOverTime)
{
    switchOnNavMessages(receiver);
    runTo(600'000);
    const auto sats = navSats();
    ASSERT_EQ(sats.size(), 600u);
    std::set<std::uint8_t> gnssIds;
    for (const HandledFrame& f : framesOf(0x01, 0x35))
        for (std::size_t k = 0; k < f.payload[5]; ++k)
            gnssIds.insert(f.payload[8 + 12 * k]);
    EXPECT_EQ(gnssIds, (std::set<std::uint8_t>{0, 1, 2, 3, 6}));

    int belowHorizon = 0, usedChanges = 0, cnoChanges = 0;
    // Starts at 1 because each solution is compared with the one before. Blocks are matched by
    // position, so the counts mean changes of one satellite only while satellites keep their
    // places in the list.
    for (std::size_t i = 1; i < sats.size(); ++i)
        for (std::size_t k = 0; k < sats[i].numSvs; ++k) {
            belowHorizon += sats[i].blocks[k].elev < 0;
            usedChanges += sats[i].blocks[k].svUsed() != sats[i - 1].blocks[k].svUsed();
            cnoChanges += sats[i].blocks[k].cno != sats[i - 1].blocks[k].cno;
        }
    EXPECT_GT(belowHorizon, 0);
    EXPECT_GT(usedChanges, 10);
    EXPECT_GT(cnoChanges, 1000);

    std::set<std::int32_t> drifts;
    for (const HandledFrame& f : framesOf(0x01, 0x22)) {
        const std::int32_t clkD = gnss::DecodeNavClock(f.payload)->clkD;
        EXPECT_GE(clkD, 60);
        EXPECT_LE(clkD, 240);
        drifts.insert(clkD);
    }
    // More than five distinct values rule out a clock that stays constant within the allowed
    // range.
    EXPECT_GT(drifts.size(), 5u);
}

// The whole byte stream is compared, so equal seeds must agree in every frame, sentence and
// checksum over ten solutions.
TEST(SimulatedReceiverSeed, SameSeedSameStreamOtherSeedOtherSky)
{
    const auto run = [](std::uint32_t seed) {
        SimulatedReceiver receiver(seed);
        switchOnNavMessages(receiver);
        std::vector<std::uint8_t> out;
        receiver.produce(10'000, out);
        return out;
    };
    EXPECT_EQ(run(1), run(1));
    EXPECT_NE(run(1), run(2));
}

}  // namespace
}  // namespace gnss_test
