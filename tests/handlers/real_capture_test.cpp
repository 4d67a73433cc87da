// Captures from real receivers replayed through the parser and the message handling; every message the
// window acts on is compared with the reference decoding beside the capture (NAME.ubxdump.jsonl).
#include "gnss_window.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace gnss_test {
namespace {

std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> readLines(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// The raw value of "key" in a flat JSON object line: a string without its quotes, a number, or the
// inside of an array.
std::string field(const std::string& line, const std::string& key)
{
    const std::string tag = "\"" + key + "\":";
    const std::size_t at = line.find(tag);
    if (at == std::string::npos)
        return "<missing " + key + ">";
    std::size_t start = at + tag.size();
    const char open = line[start];
    if (open == '"' || open == '[') {
        const std::size_t end = line.find(open == '"' ? '"' : ']', start + 1);
        return line.substr(start + 1, end - start - 1);
    }
    const std::size_t end = line.find_first_of(",}", start);
    return line.substr(start, end - start);
}

std::vector<float> numbers(const std::string& list)
{
    std::vector<float> values;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        values.push_back(std::stof(item));
    return values;
}

std::string colour(ui::Color c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned{c.r}, unsigned{c.g}, unsigned{c.b});
    return text;
}

class RealCapture : public GnssWindow, public ::testing::WithParamInterface<const char*> {};

TEST_P(RealCapture, EveryMessageAsTheReferenceDecodesIt)
{
    const std::string base = std::string(TEMPRAVOX_UBX_CAPTURE_DIR) + "/" + GetParam();
    const std::vector<std::uint8_t> capture = readBytes(base + ".ubx");
    const std::vector<std::string> expected = readLines(base + ".ubxdump.jsonl");
    ASSERT_FALSE(capture.empty());
    ASSERT_FALSE(expected.empty());

    std::size_t line = 0;
    std::size_t frames = 0;
    form.UbxMessageHandled = [&](window::frmMain& f, const gnss::UbxFrame& frame, bool actedOn) {
        ++frames;
        if (!actedOn)
            return;
        ASSERT_LT(line, expected.size() - 1);
        const std::string& e = expected[line++];
        SCOPED_TRACE("message " + std::to_string(line) + ": " + e);
        const auto& s = f.state;
        switch (frame.msgId) {
        case gnss::NavPvtId:
            EXPECT_EQ(field(e, "msg"), "NAV-PVT");
            EXPECT_EQ(" " + field(e, "utc"), f.UTC.Caption());
            EXPECT_EQ(" " + field(e, "position"), f.GPSposition.Caption());
            break;
        case gnss::NavClockId:
            EXPECT_EQ(field(e, "msg"), "NAV-CLOCK");
            EXPECT_EQ(field(e, "clockDrift"), std::to_string(s.ClockDrift));
            break;
        case gnss::NavSatId: {
            EXPECT_EQ(field(e, "msg"), "NAV-SAT");
            EXPECT_EQ(field(e, "satellitesUsed"), std::to_string(s.SatellitesUsed));
            EXPECT_EQ(field(e, "averageCno"), std::to_string(s.AverageCno));
            std::vector<float> bars;
            for (int i = 0; i < s.SatellitesUsed; ++i)
                bars.push_back(f.Sat(i).Height());
            EXPECT_EQ(numbers(field(e, "bars")), bars);
            EXPECT_EQ(std::stof(field(e, "averageHeight")), f.Sat_average.Height());
            EXPECT_EQ(field(e, "averageColor"), colour(f.Sat_average.FillColor()));
            break;
        }
        default:
            ADD_FAILURE() << "acted on id " << int{frame.msgId};
        }
    };
    feed(capture);
    EXPECT_EQ(line, expected.size() - 1) << "messages acted on";
    EXPECT_EQ(expected.back(), "{\"frames\":" + std::to_string(frames) + "}");
}

INSTANTIATE_TEST_SUITE_P(Captures, RealCapture,
                         ::testing::Values("gpsd-ublox-neo-m8n", "gpsd-ublox-zed-f9r", "pyubx2-pygpsdata-MIXED"),
                         [](const auto& info) { return TestName(info.param); });

}  // namespace
}  // namespace gnss_test
