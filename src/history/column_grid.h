// Where the columns of a span begin and end: plain arithmetic, no store. Inner edges lie on whole ten
// minutes, minutes or seconds, as wide as the columns allow, so that a rollup row or a second's sample
// falls into one column whole and a column's seconds add up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace history {

struct ColumnGrid {
    std::int64_t grainMs = 1;          // 600000, 60000, 1000 or 1
    std::vector<std::int64_t> edges;  // columns + 1 edges; the first is fromMs, the last toMs

    std::size_t columns() const { return edges.empty() ? 0 : edges.size() - 1; }
    // The column a time in [fromMs, toMs) falls into.
    std::size_t indexOf(std::int64_t t) const;
};

// The seconds of [fromMs, toMs), to the nearest whole one; 0 for an empty span.
std::int64_t SecondsOf(std::int64_t fromMs, std::int64_t toMs);

// columnCount columns (none below 1) over [fromMs, toMs); a span that is empty or reversed gives columns
// of no width at fromMs.
ColumnGrid GridOf(std::int64_t fromMs, std::int64_t toMs, int columnCount);

}  // namespace history
