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

#include "private_temp_dir.h"
#include "sim/simulated_receiver.h"
#include "tools/ubxdump/json_line.h"
#include "tools/ubxdump/solution_dump.h"
#include "tools/ubxdump/stream_dump.h"

namespace {

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, not an error, so
// a missing reference shows up as a mismatch with the program's output.
std::string readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct ProgramRun {
    // The program's exit code, or -1 when the command did not end by a normal exit; no test
    // expects -1.
    int status;
    std::string out;
    std::string err;
};

// Runs ubxdump with a shell command line tail, e.g. "FILE" or "< FILE".
ProgramRun ubxdump(const std::string& arguments)
{
    // CTest runs the cases in parallel processes: each keeps its own output files.
    const std::string stem = PrivateTempDir::path() + "ubxdump";
    const std::string out = stem + ".out";
    const std::string err = stem + ".err";
    // Only the program and the output files are quoted here. The arguments reach the shell as they
    // are, so callers can pass a redirection such as "< FILE" and must quote paths themselves.
    const std::string command = std::string("'") + UBXDUMP_PROGRAM + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, from which the exit code has to be extracted. The output
    // files are read only after the command has ended.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out), readText(err)};
}

// Set by the build and used without a trailing slash: each use adds its own.
const std::string CaptureDir = TEMPRAVOX_UBX_CAPTURE_DIR;

// The parameter is a capture's base name: NAME.ubx is the input and NAME.ubxdump.jsonl the
// expected window view.
class Captures : public testing::TestWithParam<const char*> {};

TEST_P(Captures, OutputMatchesTheReferenceByteForByte)
{
    const ProgramRun run = ubxdump("--window-view '" + CaptureDir + "/" + GetParam() + ".ubx'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, readText(CaptureDir + "/" + GetParam() + ".ubxdump.jsonl"));
}

// Counts overlapping occurrences too, since each search resumes one character after the last hit:
// "aa" is found twice in "aaa".
std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// The data view loses no epoch the window acted on, and counts the same frames.
TEST_P(Captures, DataViewHasASolutionForEveryNavPvt)
{
    const ProgramRun run = ubxdump("'" + CaptureDir + "/" + GetParam() + ".ubx'");
    const std::string window = readText(CaptureDir + "/" + GetParam() + ".ubxdump.jsonl");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Without this, the next comparison would also pass if both texts held no solution at all, 0
    // against 0.
    EXPECT_GT(count(run.out, "{\"iTOWMs\":"), 0u);
    EXPECT_EQ(count(run.out, "{\"iTOWMs\":"), count(window, "\"NAV-PVT\""));
    // From the last "frames" object to the end of the text, so the closing count line is compared
    // whole, its newline included.
    EXPECT_EQ(run.out.substr(run.out.rfind("{\"frames\":")), window.substr(window.rfind("{\"frames\":")));
}

INSTANTIATE_TEST_SUITE_P(Recorded, Captures,
                         testing::Values("gpsd-ublox-neo-m8n", "gpsd-ublox-zed-f9r", "pyubx2-pygpsdata-MIXED"),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "gpsd-ublox-neo-m8n" becomes "gpsd_ublox_neo_m8n".
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Also runs for each recorded capture, although it stands below the instantiation: GoogleTest
// combines tests and parameters at run time.
TEST_P(Captures, AHostileLengthInFrontHidesNoFrame)
{
    // A NAV-PVT header claiming 32767 payload bytes.
    const std::string capture = readText(CaptureDir + "/" + GetParam() + ".ubx");
    const std::string path = PrivateTempDir::path() + "hostile.ubx";
    // The length is little-endian: FF 7F is 0x7FFF, or 32767. The temporary stream closes at the
    // end of this statement, so the file is complete before the program starts.
    std::ofstream(path, std::ios::binary) << std::string("\xB5\x62\x01\x07\xFF\x7F", 6) << capture;
    const ProgramRun run = ubxdump("--window-view '" + path + "'");
    std::remove(path.c_str());
    EXPECT_EQ(run.status, 0);
    // The same reference as without the prefix: the false header adds no frame to the count, and
    // the frames within its claimed length are still found.
    EXPECT_EQ(run.out, readText(CaptureDir + "/" + GetParam() + ".ubxdump.jsonl"));
}

TEST(Ubxdump, ReadsStandardInputWithoutAFileAndForADash)
{
    // No file name, a dash after the option and a dash before it. The loop body appends the quoted
    // path that completes the redirection.
    for (const char* arguments : {"--window-view <", "--window-view - <", "- --window-view <"}) {
        SCOPED_TRACE(arguments);
        const ProgramRun run = ubxdump(std::string(arguments) + " '" + CaptureDir + "/gpsd-ublox-neo-m8n.ubx'");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, readText(CaptureDir + "/gpsd-ublox-neo-m8n.ubxdump.jsonl"));
    }
}

TEST(Ubxdump, AnEmptyFileNameIsAUsageError)
{
    // Standard input holds a good capture, so a program that took the empty name for a missing one
    // would exit 0 with output and fail here.
    const ProgramRun run = ubxdump("'' < '" + CaptureDir + "/gpsd-ublox-neo-m8n.ubx'");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ubxdump: the file name is empty; give a file, or - for standard input\n"
                       "Try 'ubxdump --help' for more information.\n");
}

// Text, a program, noise or nothing: the count says 0, and standard error and the status say why.
TEST(Ubxdump, InputWithoutAFrameSaysSoAndExitsThree)
{
    std::string noise(4096, '\0');
    // A fixed seed gives the same noise in every run. The unsigned arithmetic wraps at 32 bits,
    // and the top byte is taken because the low bits of such a generator repeat after short
    // periods.
    std::uint32_t state = 12345;
    for (char& c : noise) {
        state = state * 1103515245 + 12345;
        c = static_cast<char>(state >> 24);
    }
    const std::string path = PrivateTempDir::path() + "noframe";
    // The literals contain no zero byte, so converting them to std::string keeps their full
    // length. The last one stops before the length field.
    const std::pair<const char*, std::string> inputs[] = {
        {"empty", ""}, {"text", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"},
        {"noise", noise}, {"a frame's start and no more", "\xB5\x62\x01\x07"}};
    for (const auto& [legend, bytes] : inputs)
        for (const char* view : {"", "--window-view "}) {
            SCOPED_TRACE(std::string(legend) + " " + view);
            std::ofstream(path, std::ios::binary) << bytes;
            const ProgramRun run = ubxdump(view + ("'" + path + "'"));
            EXPECT_EQ(run.status, 3);
            // The count line is printed even though the run fails, so a reader of the output still
            // gets valid JSON.
            EXPECT_EQ(run.out, "{\"frames\":0}\n");
            EXPECT_EQ(run.err, "ubxdump: no UBX frame found in " + path + "\n");
        }
    std::remove(path.c_str());
    EXPECT_EQ(ubxdump("< /dev/null").err, "ubxdump: no UBX frame found in standard input\n");
}

TEST(Ubxdump, UnreadableInputIsExitTwoWithAMessage)
{
    // The first path cannot be opened. The second is a directory, which Linux lets a program open
    // for reading but not read, so the error comes later.
    for (const std::string path : {"/nonexistent/capture.ubx", "/"}) {
        const ProgramRun run = ubxdump("'" + path + "'");
        EXPECT_EQ(run.status, 2) << path;
        EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
        // A count here would make an unreadable input look like one that was read and held no
        // frame.
        EXPECT_EQ(run.out.find("frames"), std::string::npos) << path;
    }
    // Unquoted, so the shell passes two file names.
    EXPECT_EQ(ubxdump("a b").status, 2);
}

TEST(Ubxdump, UnwritableOutputIsExitOneWithTheReason)
{
    struct Case {
        const char* redirect;
        const char* reason;
    };
    const std::string capture = "'" + CaptureDir + "/gpsd-ublox-neo-m8n.ubx'";
    const std::string err = PrivateTempDir::path() + "ubxdump.err";
    // Writes to /dev/full fail for lack of space; ">&-" starts the program with descriptor 1
    // closed.
    for (const Case& c : {Case{">/dev/full", "No space left on device"}, Case{">&-", "Bad file descriptor"}}) {
        SCOPED_TRACE(c.redirect);
        // Built here because ubxdump() appends its own output redirection, which would override
        // the one under test.
        const std::string command =
            std::string("'") + UBXDUMP_PROGRAM + "' " + capture + " " + c.redirect + " 2>'" + err + "'";
        const int status = std::system(command.c_str());
        // WEXITSTATUS has a meaning only after a normal exit, so the case stops here otherwise.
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
    // Little-endian two's complement: FB FF FF FF is 0xFFFFFFFB, or -5.
    clock[8] = 0xFB;  // clkD = -5
    clock[9] = clock[10] = clock[11] = 0xFF;
    const std::uint8_t version[] = {0x01, 0x02};
    dump.feed(sim::UbxFrame(0x0A, 0x04, version));  // passes, not acted on
    dump.feed(sim::UbxFrame(0x01, 0x22, clock));
    dump.finish();
    // Two frames but one message line: the version frame only raises the count.
    EXPECT_EQ(out.str(), "{\"msg\":\"NAV-CLOCK\",\"clockDrift\":-5}\n{\"frames\":2}\n");
}

std::vector<std::uint8_t> payload(std::size_t length) { return std::vector<std::uint8_t>(length, 0); }

// Writes the low byte first, as the messages store numbers: -5 in 4 bytes becomes FB FF FF FF. The
// caller must make sure that at + length stays within the vector.
void put(std::vector<std::uint8_t>& bytes, std::size_t at, std::int64_t value, int length)
{
    for (int i = 0; i < length; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
}

// One epoch, field by field: what each number of the messages becomes in the data view.
TEST(UbxdumpSolutions, DescribeEachEpochInDegreesMetresAndDbHz)
{
    std::vector<std::uint8_t> pvt = payload(92);
    put(pvt, 0, 1000, 4);      // iTOW
    put(pvt, 4, 2024, 2);      // year
    pvt[6] = 2, pvt[7] = 29;   // month, day
    pvt[8] = 23, pvt[9] = 59, pvt[10] = 59;
    pvt[11] = 0x07;            // valid date, time, fully resolved
    put(pvt, 16, 999'000'000, 4);  // nano
    pvt[20] = 3, pvt[21] = 0x01;   // 3D fix, gnssFixOK
    put(pvt, 24, -1, 4);           // lon: 1e-7 degree west
    put(pvt, 28, -899'999'999, 4); // lat
    put(pvt, 36, -12, 4);          // hMSL, mm
    std::vector<std::uint8_t> clock = payload(20);
    put(clock, 0, 1000, 4);
    put(clock, 4, 123456, 4);  // clkB
    put(clock, 8, -5, 4);      // clkD
    // An 8-byte head and 12 bytes for each satellite, so the two blocks start at 8 and 20.
    std::vector<std::uint8_t> sat = payload(8 + 2 * 12);
    put(sat, 0, 1000, 4);
    sat[5] = 2;                                         // numSvs
    sat[8] = 6, sat[9] = 24, sat[10] = 41, sat[11] = 0xF6;  // GLONASS 24, 41 dBHz, -10 degrees
    sat[16] = 0x08;                                     // svUsed
    sat[20] = 9, sat[21] = 3;                           // a system without a name, not used

    std::ostringstream out;
    ubxdump::SolutionDump dump(out);
    dump.feed(sim::UbxFrame(0x01, 0x07, pvt));
    dump.feed(sim::UbxFrame(0x01, 0x22, clock));
    dump.feed(sim::UbxFrame(0x01, 0x35, sat));
    // The next epoch, without time or fix, ends when the stream does.
    put(pvt, 0, 2000, 4);
    // Bit 0x04 is now clear. The date fields still hold the first epoch's values, yet the expected
    // utc is null.
    pvt[11] = 0x03;  // not fully resolved
    pvt[20] = 0, pvt[21] = 0;
    dump.feed(sim::UbxFrame(0x01, 0x07, pvt));
    // No later epoch follows to push out the one at 2000, so its line depends on this call. Its
    // clock and satellites must be null, not carried over from the first epoch.
    dump.finish();
    EXPECT_EQ(out.str(),
              "{\"iTOWMs\":1000,\"utc\":\"2024-02-29T23:59:59.999Z\",\"utcValid\":true,\"fix\":\"3d\",\"fixOk\":true,"
              "\"latitudeDeg\":-89.9999999,\"longitudeDeg\":-0.0000001,\"heightMslM\":-0.012,\"clockBiasNs\":123456,"
              "\"clockDriftNsPerS\":-5,\"satellitesUsed\":1,\"satellites\":["
              "{\"system\":\"GLONASS\",\"gnssId\":6,\"svId\":24,\"cnoDbHz\":41,\"elevationDeg\":-10,\"used\":true},"
              "{\"system\":null,\"gnssId\":9,\"svId\":3,\"cnoDbHz\":0,\"elevationDeg\":0,\"used\":false}]}\n"
              "{\"iTOWMs\":2000,\"utc\":null,\"utcValid\":false,\"fix\":\"none\",\"fixOk\":false,"
              "\"latitudeDeg\":-89.9999999,\"longitudeDeg\":-0.0000001,\"heightMslM\":-0.012,\"clockBiasNs\":null,"
              "\"clockDriftNsPerS\":null,\"satellitesUsed\":0,\"satellites\":null}\n"
              "{\"frames\":4}\n");
    EXPECT_EQ(dump.frames(), 4u);
}

TEST(UbxdumpJson, EscapesStringsAndWritesFloatsAsTheyReadBack)
{
    std::string out;
    ubxdump::JsonLine line(out);
    // The quote, backslash and control characters must be escaped; the two UTF-8 bytes of the
    // degree sign pass through unchanged.
    line.begin("s").string("a\"b\\c\n\x01 \xC2\xB0");
    line.key("f").beginArray();
    // Whole numbers keep ".0", zero keeps its sign, and 0.1F prints as 0.1 and not as the longer
    // digits of its double value.
    const float values[] = {950.0F, -0.0F, 0.1F, 1234.5F, 3.0e-7F, 1.0e20F};
    for (std::size_t i = 0; i < std::size(values); ++i)
        line.element(i == 0).number(values[i]);
    // The lowest 64-bit integer is written as a subtraction because 9223372036854775808 does not
    // fit a signed 64-bit literal.
    line.endArray().key("i").integer(-9223372036854775807 - 1);
    line.end();
    EXPECT_EQ(out, "{\"s\":\"a\\\"b\\\\c\\u000a\\u0001 \xC2\xB0\",\"f\":[950.0,-0.0,0.1,1234.5,3e-07,1e+20],"
                   "\"i\":-9223372036854775808}\n");
}

}  // namespace
