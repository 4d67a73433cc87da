/*
 * Checks texts made from history values: a table of summaries, each with the exact sentence
 * expected for it, and the names of event kinds, turned into text and back.
 */
#include <gtest/gtest.h>

#include "history/history_values.h"

namespace {

constexpr std::int64_t H = 3600 * 1000;

TEST(SummaryText, SaysWhatTheSpanHeld)
{
    struct Case {
        const char* legend;
        history::Summary summary;
        // A span that ends at nowMs is worded as "the last 24 hours"; one that ends at another
        // time is named by its two UTC bounds.
        std::int64_t nowMs;
        const char* text;
    };
    // The first row's last loss lies at 24 h less 3 h 12 min, hence "3 h 12 min ago". 99.9999 is
    // cut to 99.99, since 100.00 would contradict the loss beside it. 3600 recorded seconds in a
    // day bring in "of 1 h recorded"; 86400 fill the day, so the phrase is left out.
    const Case cases[] = {
        {"two losses", {0, 24 * H, 99.93, 86400, 2, 41000, 24 * H - 3 * H - 12 * 60000}, 24 * H,
         "Locked 99.93 % of the last 24 hours; 2 losses, longest 41 s; last one 3 h 12 min ago"},
        {"never rounded up to 100", {0, 24 * H, 99.9999, 86400, 1, 1000, 0}, 24 * H,
         "Locked 99.99 % of the last 24 hours; 1 loss, longest 1 s; last one 1 day ago"},
        {"no losses", {0, 7 * 24 * H, 100, 7 * 86400, 0, 0, std::nullopt}, 7 * 24 * H,
         "Locked 100.00 % of the last 7 days; no losses"},
        {"part recorded", {0, 24 * H, 50, 3600, 1, 125000, 0}, 24 * H,
         "Locked 50.00 % of 1 h recorded in the last 24 hours; 1 loss, longest 2 min 5 s; last one 1 day ago"},
        {"nothing", {0, H, 0, 0, 0, 0, std::nullopt}, H, "Nothing recorded in the last hour"},
        // 2026-12-30 00:00 to 2026-12-31 00:00 UTC, asked on 2027-01-04.
        {"an explicit range", {1798588800000, 1798675200000, 100, 86400, 0, 0, std::nullopt}, 1798934400000,
         "Locked 100.00 % of the time between 2026-12-30 00:00 UTC and 2026-12-31 00:00 UTC; no losses"},
        {"part of a range recorded, to the second",
         {1798588800000, 1798588800000 + 7 * 24 * H + 30000, 90, 6 * 86400 + 22 * 3600 + 58 * 60, 0, 0, std::nullopt},
         1798934400000,
         "Locked 90.00 % of 6 days 22 h 58 min recorded between 2026-12-30 00:00 UTC and 2027-01-06 00:00:30 UTC; "
         "no losses"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(history::SummaryText(c.summary, c.nowMs), c.text) << c.legend;
}

TEST(EventKindName, StableNamesBothWays)
{
    // Covers the whole enum only while ClockSet is its last kind: one added after it would not be
    // tried here.
    for (int k = 0; k <= static_cast<int>(history::EventKind::ClockSet); ++k) {
        const auto kind = static_cast<history::EventKind>(k);
        EXPECT_EQ(history::EventKindFromName(history::EventKindName(kind)), kind);
    }
    // The round trip would still pass if a name changed in both directions, so two names are
    // pinned as literals.
    EXPECT_STREQ(history::EventKindName(history::EventKind::SignalRegained), "signal-regained");
    EXPECT_STREQ(history::EventKindName(history::EventKind::ClockSet), "clock-set");
}

}  // namespace
