// Replaying a recorded capture at a receiver's pace.
#include "handlers/gnss_window.h"

#include <numeric>

#include "sim/capture_replay.h"

namespace gnss_test {
namespace {

// Byte i holds i modulo 256, so in captures of up to 256 bytes each value tells its position.
std::vector<std::uint8_t> counting(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

// 200 bytes over 1000 ms is one byte every 5 ms. The time passed is absolute and the output is
// appended to, so 500 ms gives 100 bytes and asking again at 500 adds none. At 1250 ms the second
// pass is 50 bytes in, ending with value 49.
TEST(CaptureReplay, BytesSpreadEvenlyOverTheDurationThenLoop)
{
    sim::CaptureReplay replay(counting(200), 1000);
    std::vector<std::uint8_t> out;
    replay.produce(0, out);
    EXPECT_TRUE(out.empty());
    replay.produce(500, out);
    EXPECT_EQ(out.size(), 100u);
    replay.produce(500, out);
    EXPECT_EQ(out.size(), 100u);
    replay.produce(1000, out);
    EXPECT_EQ(out, counting(200));
    replay.produce(1250, out);
    ASSERT_EQ(out.size(), 250u);
    EXPECT_EQ(out[200], 0);  // from the start again
    EXPECT_EQ(out[249], 49);
}

TEST(CaptureReplay, WithoutLoopStopsAtTheEnd)
{
    sim::CaptureReplay replay(counting(10), 100, false);
    std::vector<std::uint8_t> out;
    // Fifty durations have passed; a looping replay would have given far more than ten bytes.
    replay.produce(5000, out);
    EXPECT_EQ(out, counting(10));
}

TEST(CaptureReplay, IgnoresCfgMsgAndSurvivesEmptyCapturesAndZeroDuration)
{
    sim::CaptureReplay replay(counting(10), 0);
    const std::uint8_t off[] = {0x06, 0x01, 0x08, 0x00, 0x01, 0x07, 0, 0, 0, 0, 0, 0};
    replay.receiveUbx(off, sizeof off);
    std::vector<std::uint8_t> out;
    // With a duration of zero the whole capture is due at once, and it comes a single time
    // although looping is on. The message sent before leaves no reply among the bytes.
    replay.produce(1, out);
    EXPECT_EQ(out, counting(10));

    sim::CaptureReplay empty({}, 1000);
    empty.produce(5000, out);
    // Still the ten bytes from before: the empty capture appended nothing.
    EXPECT_EQ(out.size(), 10u);
}

TEST(CaptureReplay, FileThatCannotBeReadGivesNone)
{
    EXPECT_EQ(sim::CaptureReplay::fromFile("/nonexistent/capture.ubx", 1000), nullptr);
    // This path exists but is a directory.
    EXPECT_EQ(sim::CaptureReplay::fromFile(TEMPRAVOX_UBX_CAPTURE_DIR, 1000), nullptr);
}

TEST_F(GnssWindow, ReplayedCaptureGivesTheFramesOfTheFile)
{
    const auto replay = sim::CaptureReplay::fromFile(std::string(TEMPRAVOX_UBX_CAPTURE_DIR) + "/gpsd-ublox-neo-m8n.ubx",
                                                     10'000, false);
    ASSERT_NE(replay, nullptr);
    // Each step feeds only the bytes that are new, so frames may be cut anywhere and the parser
    // has to join them. The last step is exactly 10'000, where the end of the file falls due.
    for (std::uint64_t t = 0; t <= 10'000; t += 10) {
        std::vector<std::uint8_t> out;
        replay->produce(t, out);
        feed(out);
    }
    EXPECT_EQ(handled.size(), 52u);
    EXPECT_EQ(form.UTC.Caption(), " 2017.07.19 08:50:05");
}

}  // namespace
}  // namespace gnss_test
