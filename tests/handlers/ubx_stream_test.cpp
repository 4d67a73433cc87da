// UBX framing in the window: which byte streams reach it, and with what.
#include "gnss_window.h"

#include <optional>

namespace gnss_test {
namespace {

// Frames used below (class, id, payload; checksum computed by hand over class to last payload byte):
//   A = B5 62 0A 04 03 00 01 02 03 17 77   class 0A id 04, payload 01 02 03
//   Z = B5 62 0A 05 00 00 0F 37            class 0A id 05, no payload
const std::string A = "B5 62 0A 04 03 00 01 02 03 17 77";
const std::string Z = "B5 62 0A 05 00 00 0F 37";
const HandledFrame FrameA{0x0A, 0x04, {0x01, 0x02, 0x03}, false};
const HandledFrame FrameZ{0x0A, 0x05, {}, false};

std::string repeat(const std::string& hexByte, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += hexByte + " ";
    return text;
}

struct ParserCase {
    const char* legend;
    std::vector<std::string> reports;  // the stream, as it arrives in successive input reports
    std::vector<HandledFrame> expected;
    friend void PrintTo(const ParserCase& c, std::ostream* out) { *out << c.legend; }
};

const ParserCase parserCases[] = {
    {"clean frame", {A}, {FrameA}},
    {"leading garbage", {"00 24 47 50 B5 00 0D 0A " + A}, {FrameA}},
    {"split across reports", {"B5", "62 0A 04", "03 00 01 02", "03 17", "77"}, {FrameA}},
    {"B5 B5 62 is not a frame start", {"B5 B5 62 0A 04 03 00 01 02 03 17 77"}, {}},
    {"class 0xFF abandoned, next frame found", {"B5 62 FF 04 03 00 01 02 03 17 77 " + A}, {FrameA}},
    {"id 0xFF abandoned, next frame found", {"B5 62 0A FF 03 00 01 02 03 17 77 " + A}, {FrameA}},
    {"low length byte 0xFF passes (N = 255)",
     {"B5 62 0A 04 FF 00 " + repeat("5A", 255) + "B3 25"},
     {{0x0A, 0x04, std::vector<std::uint8_t>(255, 0x5A), false}}},
    {"0xFF in the payload passes", {"B5 62 0A 04 02 00 FF FF 0E 55"}, {{0x0A, 0x04, {0xFF, 0xFF}, false}}},
    {"bad CK_A dropped, next frame found", {"B5 62 0A 04 03 00 01 02 03 18 77 " + A}, {FrameA}},
    {"bad CK_A whose CK_B place holds B5 swallows the next frame's start",
     {"B5 62 0A 04 03 00 01 02 03 18 B5 " + A}, {}},
    {"bad CK_B dropped, next frame found", {"B5 62 0A 04 03 00 01 02 03 17 78 " + A}, {FrameA}},
    {"zero-length frame", {Z}, {FrameZ}},
    {"N = 0x8000 abandoned at the high length byte", {"B5 62 0A 04 00 80 01 02 " + A}, {FrameA}},
    {"N = 0xFFFF abandoned", {"B5 62 0A 04 FF FF " + A}, {FrameA}},
    {"hostile NAV-PVT length 0x7FFF abandoned, the frame right after it found", {"B5 62 01 07 FF 7F " + A}, {FrameA}},
    {"N = 3069, one past the longest NAV-SAT, abandoned", {"B5 62 0A 04 FD 0B " + A}, {FrameA}},
    // The most a false header can hide: its 6 bytes, the 3068 it claims and both checksum places (its
    // CK_A, 1D here, matching by chance): 3076 bytes from its B5.
    {"false N = 3068 header swallows a frame starting in its CK_B place",
     {"B5 62 0A 04 FC 0B " + repeat("00", 3068) + "15 " + A}, {}},
    {"false N = 3068 header lets the frame 3076 bytes after its B5 through",
     {"B5 62 0A 04 FC 0B " + repeat("00", 3068) + "15 00 " + A}, {FrameA}},
    {"runs of 0xFF between frames", {"FF FF FF FF " + A + " FF FF FF FF FF " + Z + " FF FF"}, {FrameA, FrameZ}},
    {"back to back", {A + " " + Z + " " + A}, {FrameA, FrameZ, FrameA}},
    {"truncated frame runs into the next and fails", {"B5 62 0A 04 03 00 01 " + A}, {}},
};

class ParserTable : public GnssWindow, public ::testing::WithParamInterface<ParserCase> {};

TEST_P(ParserTable, HandsOnExactlyTheFramesThatPass)
{
    for (const std::string& report : GetParam().reports)
        feed(Hex(report));
    EXPECT_EQ(handled, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Streams, ParserTable, ::testing::ValuesIn(parserCases),
                         [](const auto& info) { return TestName(info.param.legend); });

// The longest frame is a NAV-SAT with 255 satellites: 8 + 12 * 255 = 3068 payload bytes.
TEST_F(GnssWindow, LongestFrameFits)
{
    deliver(0x0A, 0x04, std::vector<std::uint8_t>(3068, 0x11));
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].payload, std::vector<std::uint8_t>(3068, 0x11));
}

}  // namespace
}  // namespace gnss_test
