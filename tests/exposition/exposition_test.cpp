// The text format's rules that outside input (a unit's serial) could break.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "exposition/exposition.h"

namespace {

// Compares exact output strings for label escaping, number formatting and whole metric families,
// so a stray space, header or line break fails the test.
TEST(LabelValue, EscapesWhatWouldEndOrBreakTheLabel)
{
    EXPECT_EQ(exposition::LabelValue("a\"b\\c\nd"), "a\\\"b\\\\c\\nd");
    EXPECT_EQ(exposition::LabelValue(""), "");
}

TEST(Number, SpecialValuesByName)
{
    // Nine significant digits must survive; a default stream precision of six would lose the
    // fraction.
    EXPECT_EQ(exposition::Number(10000000.5), "10000000.5");
    EXPECT_EQ(exposition::Number(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(exposition::Number(-std::numeric_limits<double>::infinity()), "-Inf");
}

TEST(WriteFamily, OneHeaderItsSamplesAndNothingWithoutSamples)
{
    std::ostringstream out;
    // Both families go to one stream, so a header written for this empty one would show up in the
    // comparison below.
    exposition::WriteFamily(out, "tempravox_empty", exposition::Type::Gauge, "Never shown.", {});
    exposition::WriteFamily(out, "tempravox_x_total", exposition::Type::Counter, "Xs.",
                            {{{{"serial", "A\"}"}, {"event", "e"}}, 3}, {{}, 1}});
    EXPECT_EQ(out.str(),
              "# HELP tempravox_x_total Xs.\n# TYPE tempravox_x_total counter\n"
              "tempravox_x_total{serial=\"A\\\"}\",event=\"e\"} 3\ntempravox_x_total 1\n");
}

}  // namespace
