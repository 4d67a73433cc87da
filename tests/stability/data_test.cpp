// The data turned into phase: frequency, hertz against a nominal, exact timestamps, and a counter's
// log with its columns, comments and mistakes.
#include <gtest/gtest.h>

#include <sstream>

#include "stability/counter_input.h"
#include "stability/data.h"

namespace {

using stability::CounterFormat;

std::variant<std::vector<double>, stability::InputError> Read(const std::string& text, const CounterFormat& format)
{
    std::istringstream in(text);
    return stability::ReadCounterPhase(in, format);
}

TEST(Data, TimestampsKeepEveryDigitACounterWrites)
{
    const auto t = stability::ParseTimestamp("1000000.000000000123");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->seconds, 1000000);
    EXPECT_EQ(t->attoseconds, 123'000'000);
    const auto negative = stability::ParseTimestamp("-0.25");
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->seconds, -1);
    EXPECT_EQ(negative->attoseconds, 750'000'000'000'000'000);
    const auto scientific = stability::ParseTimestamp("1.5e-3");
    ASSERT_TRUE(scientific);
    EXPECT_EQ(scientific->attoseconds, 1'500'000'000'000'000);
    for (const char* bad : {"", "-", ".", "1.2.3", "12s", "1e", "1e+", "nan", "9999999999999999999"})
        EXPECT_FALSE(stability::ParseTimestamp(bad)) << bad;

    // A million seconds on, each event some picoseconds off the second: a double of the whole time has
    // no picoseconds left, the phase has every one.
    std::vector<stability::Timestamp> stamps;
    for (const char* text : {"1000000.000000000001", "1000001.000000000003", "1000002.999999999996", "1000004.0"})
        stamps.push_back(*stability::ParseTimestamp(text));
    const auto x = stability::PhaseFromTimestamps(stamps, {1, 0});
    ASSERT_EQ(x.size(), 4u);
    EXPECT_DOUBLE_EQ(x[1], 2e-12);
    EXPECT_DOUBLE_EQ(x[2], 0.999999999995);
    EXPECT_DOUBLE_EQ(x[3], 0.999999999999);
    // Events every tenth of a second from 1e6 s: exactly on time, so every phase point is exactly 0
    // (a double holds neither 0.1 nor 1000000.1).
    std::vector<stability::Timestamp> tenths;
    for (int i = 0; i < 1000; ++i)
        tenths.push_back(*stability::ParseTimestamp(std::to_string(1000000 + i / 10) + "." + std::to_string(i % 10)));
    for (double v : stability::PhaseFromTimestamps(tenths, *stability::ParseTimestamp("0.1")))
        ASSERT_EQ(v, 0);
}

TEST(Data, CounterLogsInEachFormat)
{
    const std::string log = "# a counter's log\n% its settings\n\n"
                            "1, 10000000.001, 0.0\n2 , 9999999.999 ,1e-9  # note\n3\t10000000.000\t-2e-9\r\n";
    const auto phase = Read(log, {CounterFormat::Kind::Phase, 3, {}, {1, 0}});
    EXPECT_EQ(std::get<0>(phase), (std::vector<double>{0.0, 1e-9, -2e-9}));
    // Frequency in hertz against 10 MHz, at 2 s: 1e-10, -1e-10, 0 summed into phase (to the 16 digits a
    // double keeps of the hertz).
    const auto hertz = Read(log, {CounterFormat::Kind::Frequency, 2, 10e6, {2, 0}});
    const auto& x = std::get<0>(hertz);
    ASSERT_EQ(x.size(), 4u);
    EXPECT_NEAR(x[1], 2e-10, 1e-16);
    EXPECT_NEAR(x[2], 0, 1e-16);
    EXPECT_NEAR(x[3], 0, 1e-16);
    const auto fractional = Read("1e-9\n2e-9\n", {CounterFormat::Kind::Frequency, 1, {}, {1, 0}});
    ASSERT_EQ(std::get<0>(fractional).size(), 3u);
    EXPECT_NEAR(std::get<0>(fractional)[2], 3e-9, 1e-24);
    const auto stamps = Read("0.5\n1.5000000000002\n", {CounterFormat::Kind::Timestamps, 1, {}, {1, 0}});
    EXPECT_NEAR(std::get<0>(stamps)[1], 2e-13, 1e-27);
}

TEST(Data, BadInputNamesItsLine)
{
    struct Case {
        std::string text;
        CounterFormat format;
        std::size_t line;
        std::string message;
    };
    const Case cases[] = {
        {"1\n2\nthree\n", {}, 3, "'three' is not a number"},
        {"1 2\n3\n", {CounterFormat::Kind::Phase, 2, {}, {1, 0}}, 2, "it has no column 2"},
        {"1\ninf\n", {}, 2, "'inf' is not a number"},
        {"# c\n10e6\n-5\n", {CounterFormat::Kind::Frequency, 1, 10e6, {1, 0}}, 3, "a frequency of -5 Hz is not above zero"},
        {"0.1\n0.2x\n", {CounterFormat::Kind::Timestamps, 1, {}, {1, 0}}, 2, "'0.2x' is not a timestamp in seconds"},
    };
    for (const Case& c : cases) {
        const auto result = Read(c.text, c.format);
        ASSERT_EQ(result.index(), 1u) << c.text;
        EXPECT_EQ(std::get<1>(result).line, c.line) << c.text;
        EXPECT_EQ(std::get<1>(result).message, c.message) << c.text;
    }
}

}  // namespace
