// UTC text: the one spelling of a time, across day, leap-day and century edges and before 1970; and the
// time forms a user types for a span.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "text/utc_text.h"

namespace {

constexpr std::int64_t DecemberFirstMs = 1796083200000LL;  // 2026-12-01T00:00:00Z

TEST(UtcText, IsoWithMillisecondsAcrossCalendarEdges)
{
    const struct {
        std::int64_t ms;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {951782400000LL, "2000-02-29T00:00:00.000Z"},
        {1709251199999LL, "2024-02-29T23:59:59.999Z"},
        {1709251201250LL, "2024-03-01T00:00:01.250Z"},
        {4107542399000LL, "2100-02-28T23:59:59.000Z"},
        {4107542400000LL, "2100-03-01T00:00:00.000Z"},  // 2100 has no 29 February
        {DecemberFirstMs + 36000007LL, "2026-12-01T10:00:00.007Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::UtcText(c.ms), c.text) << c.ms;
}

TEST(ParseTimeForm, SpansBackFromNowAndUtcDates)
{
    constexpr std::int64_t Now = DecemberFirstMs + 12 * 3600 * 1000;
    const struct {
        const char* form;
        std::optional<std::int64_t> ms;
    } cases[] = {
        {"24h", Now - 24 * 3600 * 1000LL},
        {"7d", Now - 7 * 86400 * 1000LL},
        {"90m", Now - 90 * 60 * 1000LL},
        {"30s", Now - 30 * 1000LL},
        {"100000d", Now - 100000LL * 86400 * 1000},
        {"2026-12-01", DecemberFirstMs},
        {"2026-12-01T10:00", DecemberFirstMs + 10 * 3600 * 1000LL},
        {"2026-12-01T10:00:30", DecemberFirstMs + (10 * 3600 + 30) * 1000LL},
        {"", std::nullopt},
        {"h", std::nullopt},
        {"7x", std::nullopt},
        {"-1d", std::nullopt},
        {"100001d", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"2026-12-01T25:00", std::nullopt},
        {"2026-12-01 junk", std::nullopt},
        {"2026-12-01T10:00:30Z", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::ParseTimeForm(c.form, Now), c.ms) << c.form;
}

// The text reads back as the time it was made from, to the second, for every form ParseTimeForm takes.
TEST(ParseTimeForm, ReadsUtcTextBackToTheSecond)
{
    for (const std::int64_t ms : {DecemberFirstMs, std::int64_t{951782400000}, std::int64_t{4107542399000}}) {
        const std::string shown = text::UtcText(ms).substr(0, 19);
        EXPECT_EQ(text::ParseTimeForm(shown, 0), ms) << shown;
    }
}

}  // namespace
