/*
 * Cuts a time span into columns and finds the column of a time. GridOf picks the grain from the
 * column width and rounds the inner edges down to it; indexOf searches those edges.
 */
#include "history/column_grid.h"

#include <algorithm>

namespace history {

namespace {

constexpr std::int64_t MinuteMs = 60 * 1000;
constexpr std::int64_t TenMinutesMs = 10 * MinuteMs;
// A span given from outside may be wider than 64 bits hold.
__extension__ using Wide = __int128;


}  // namespace

std::size_t ColumnGrid::indexOf(std::int64_t t) const
{
    // Counts the inner edges at or below t, so a time on an edge belongs to the column it opens:
    // with edges 0, 1000, 2000, time 1000 gives 1. Needs at least one column.
    const auto above = std::upper_bound(edges.begin() + 1, edges.end() - 1, t);
    return static_cast<std::size_t>(above - (edges.begin() + 1));
}

std::int64_t SecondsOf(std::int64_t fromMs, std::int64_t toMs)
{
    return toMs > fromMs ? static_cast<std::int64_t>((static_cast<Wide>(toMs) - fromMs + 500) / 1000) : 0;
}

ColumnGrid GridOf(std::int64_t fromMs, std::int64_t toMs, int columnCount)
{
    ColumnGrid grid;
    const std::int64_t n = std::max(columnCount, 0);
    if (n == 0)
        return grid;
    const Wide spanMs = toMs > fromMs ? static_cast<Wide>(toMs) - fromMs : 0;
    const Wide width = spanMs / n;
    grid.grainMs = width >= TenMinutesMs ? TenMinutesMs : width >= MinuteMs ? MinuteMs : width >= 1000 ? 1000 : 1;
    grid.edges.resize(static_cast<std::size_t>(n) + 1);
    for (std::int64_t i = 0; i <= n; ++i) {
        const auto exact = static_cast<std::int64_t>(fromMs + spanMs * i / n);
        // Rounds down below zero too: -1 at grain 1000 has remainder 999 and becomes -1000.
        grid.edges[static_cast<std::size_t>(i)] =
            i == 0 || i == n ? exact : exact - ((exact % grid.grainMs) + grid.grainMs) % grid.grainMs;
    }
    return grid;
}

}  // namespace history
