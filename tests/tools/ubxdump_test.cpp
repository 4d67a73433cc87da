// ubxdump: the program end to end on the real captures, its input and exit rules, and its JSON text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "sim/simulated_receiver.h"
#include "tools/ubxdump/json_line.h"
#include "tools/ubxdump/stream_dump.h"

namespace {

std::string readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct ProgramRun {
    int status;
    std::string out;
    std::string err;
};

// Runs ubxdump with a shell command line tail, e.g. "FILE" or "< FILE".
ProgramRun ubxdump(const std::string& arguments)
{
    // CTest runs the cases in parallel processes: each keeps its own output files.
    const std::string stem = testing::TempDir() + "ubxdump." + std::to_string(::getpid());
    const std::string out = stem + ".out";
    const std::string err = stem + ".err";
    const std::string command = std::string("'") + UBXDUMP_PROGRAM + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out), readText(err)};
}

const std::string CaptureDir = TEMPRAVOX_UBX_CAPTURE_DIR;

class Captures : public testing::TestWithParam<const char*> {};

TEST_P(Captures, OutputMatchesTheReferenceByteForByte)
{
    const ProgramRun run = ubxdump("'" + CaptureDir + "/" + GetParam() + ".ubx'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, readText(CaptureDir + "/" + GetParam() + ".ubxdump.jsonl"));
}

INSTANTIATE_TEST_SUITE_P(Recorded, Captures,
                         testing::Values("gpsd-ublox-neo-m8n", "gpsd-ublox-zed-f9r", "pyubx2-pygpsdata-MIXED"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST_P(Captures, AHostileLengthInFrontHidesNoFrame)
{
    // A NAV-PVT header claiming 32767 payload bytes.
    const std::string capture = readText(CaptureDir + "/" + GetParam() + ".ubx");
    const std::string path = testing::TempDir() + "hostile." + std::to_string(::getpid()) + ".ubx";
    std::ofstream(path, std::ios::binary) << std::string("\xB5\x62\x01\x07\xFF\x7F", 6) << capture;
    const ProgramRun run = ubxdump("'" + path + "'");
    std::remove(path.c_str());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, readText(CaptureDir + "/" + GetParam() + ".ubxdump.jsonl"));
}

TEST(Ubxdump, ReadsStandardInputWithoutAFile)
{
    const ProgramRun run = ubxdump("< '" + CaptureDir + "/gpsd-ublox-neo-m8n.ubx'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, readText(CaptureDir + "/gpsd-ublox-neo-m8n.ubxdump.jsonl"));
    EXPECT_EQ(ubxdump("< /dev/null").out, "{\"frames\":0}\n");
}

TEST(Ubxdump, UnreadableInputIsExitTwoWithAMessage)
{
    for (const std::string path : {"/nonexistent/capture.ubx", "/"}) {
        const ProgramRun run = ubxdump("'" + path + "'");
        EXPECT_EQ(run.status, 2) << path;
        EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("frames"), std::string::npos) << path;
    }
    EXPECT_EQ(ubxdump("a b").status, 2);
}

TEST(Ubxdump, UnwritableOutputIsExitOneWithTheReason)
{
    struct Case {
        const char* redirect;
        const char* reason;
    };
    const std::string capture = "'" + CaptureDir + "/gpsd-ublox-neo-m8n.ubx'";
    const std::string err = testing::TempDir() + "ubxdump." + std::to_string(::getpid()) + ".err";
    for (const Case& c : {Case{">/dev/full", "No space left on device"}, Case{">&-", "Bad file descriptor"}}) {
        SCOPED_TRACE(c.redirect);
        const std::string command =
            std::string("'") + UBXDUMP_PROGRAM + "' " + capture + " " + c.redirect + " 2>'" + err + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(readText(err), std::string("ubxdump: cannot write standard output: ") + c.reason + "\n");
    }
    std::remove(err.c_str());
}

TEST(UbxdumpStream, PrintsNegativeDriftAndCountsEveryPassedFrame)
{
    std::ostringstream out;
    ubxdump::StreamDump dump(out);
    std::vector<std::uint8_t> clock(20, 0);
    clock[8] = 0xFB;  // clkD = -5
    clock[9] = clock[10] = clock[11] = 0xFF;
    const std::uint8_t version[] = {0x01, 0x02};
    dump.feed(sim::UbxFrame(0x0A, 0x04, version));  // passes, not acted on
    dump.feed(sim::UbxFrame(0x01, 0x22, clock));
    dump.finish();
    EXPECT_EQ(out.str(), "{\"msg\":\"NAV-CLOCK\",\"clockDrift\":-5}\n{\"frames\":2}\n");
}

TEST(UbxdumpJson, EscapesStringsAndWritesFloatsAsTheyReadBack)
{
    std::string out;
    ubxdump::JsonLine line(out);
    line.begin("s").string("a\"b\\c\n\x01 \xC2\xB0");
    line.key("f").beginArray();
    const float values[] = {950.0F, -0.0F, 0.1F, 1234.5F, 3.0e-7F, 1.0e20F};
    for (std::size_t i = 0; i < std::size(values); ++i)
        line.element(i == 0).number(values[i]);
    line.endArray().key("i").integer(-9223372036854775807 - 1);
    line.end();
    EXPECT_EQ(out, "{\"s\":\"a\\\"b\\\\c\\u000a\\u0001 \xC2\xB0\",\"f\":[950.0,-0.0,0.1,1234.5,3e-07,1e+20],"
                   "\"i\":-9223372036854775808}\n");
}

}  // namespace
