// Where the columns of a span begin and end, without a store.
#include <gtest/gtest.h>

#include <limits>

#include "history/column_grid.h"

namespace {

constexpr std::int64_t Min = 60 * 1000;
// With both ends of the 64-bit range in one span, the difference no longer fits a std::int64_t, so
// these cases show whether the arithmetic overflows.
constexpr std::int64_t Lowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t Highest = std::numeric_limits<std::int64_t>::max();

TEST(ColumnGrid, InnerEdgesOnTheWidestGrainTheColumnsAllow)
{
    struct Case {
        const char* name;
        std::int64_t fromMs, toMs;
        int columns;
        std::int64_t grainMs;
    };
    // The grain may not exceed the width of a column. A week in 800 columns gives 756000 ms each,
    // or 12.6 minutes, so the grain is 10 minutes; 999 ms in 10 columns gives 99.9 ms, so it falls
    // to 1 ms.
    const Case cases[] = {
        {"an hour in minutes", 0, 60 * Min, 60, Min},
        {"a week from an odd start", 1234567, 1234567 + 7 * 24 * 60 * Min, 800, 10 * Min},
        {"a minute in seconds", 5500, 5500 + Min, 60, 1000},
        {"below a second a column", 0, 999, 10, 1},
        {"before 1970", -90 * Min - 7, -7, 9, 10 * Min},
        {"the widest span 64 bits hold", Lowest, Highest, 3, 10 * Min},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const history::ColumnGrid grid = history::GridOf(c.fromMs, c.toMs, c.columns);
        ASSERT_EQ(grid.columns(), static_cast<std::size_t>(c.columns));
        EXPECT_EQ(grid.grainMs, c.grainMs);
        EXPECT_EQ(grid.edges.front(), c.fromMs);
        EXPECT_EQ(grid.edges.back(), c.toMs);
        // The outer edges are left out because they keep the exact span: 1234567 is no multiple of
        // 10 minutes.
        for (std::size_t i = 1; i + 1 < grid.edges.size(); ++i) {
            EXPECT_EQ(grid.edges[i] % c.grainMs, 0) << i;
            EXPECT_LT(grid.edges[i - 1], grid.edges[i]) << i;
        }
        // Every time of the span falls into the column whose edges hold it.
        for (const std::int64_t t : {c.fromMs, grid.edges[1], grid.edges[1] - 1, c.toMs - 1}) {
            // Columns include their first edge and exclude their last, so edges[1] belongs to
            // column 1 and edges[1] - 1 to column 0.
            const std::size_t i = grid.indexOf(t);
            EXPECT_LE(grid.edges[i], t);
            EXPECT_LT(t, grid.edges[i + 1]);
        }
    }
}

TEST(ColumnGrid, AnEmptyOrReversedSpanGivesColumnsOfNoWidth)
{
    // The second pair is reversed across the whole range, where a plain subtraction would
    // overflow.
    for (const auto& [fromMs, toMs] : {std::pair{Min, Min}, std::pair{Highest, Lowest}}) {
        const history::ColumnGrid grid = history::GridOf(fromMs, toMs, 4);
        ASSERT_EQ(grid.columns(), 4u);
        for (std::size_t i = 0; i + 1 < grid.edges.size(); ++i)
            EXPECT_EQ(grid.edges[i], fromMs);
        EXPECT_EQ(history::SecondsOf(fromMs, toMs), 0);
    }
    EXPECT_EQ(history::GridOf(0, Min, 0).columns(), 0u);
    EXPECT_EQ(history::GridOf(0, Min, -3).columns(), 0u);
    EXPECT_EQ(history::SecondsOf(0, 1499), 1);
    // The exact value ends in 551.615 seconds, so cutting off the fraction would give 551 instead
    // of 552.
    EXPECT_EQ(history::SecondsOf(Lowest, Highest), 18446744073709552LL);  // (2^64 - 1) ms, rounded
}

}  // namespace
