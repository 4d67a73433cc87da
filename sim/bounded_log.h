// The simulated bus and units log what they are asked to do for the tests to read. A demo or a soak runs
// for hours, so every log keeps only its latest LogLimit entries.
#pragma once

#include <cstddef>

namespace sim {

inline constexpr std::size_t LogLimit = 10000;

// Drops the oldest entries of a log (a vector or a deque) beyond its limit.
template <typename Log>
void KeepLatest(Log& log, std::size_t limit = LogLimit)
{
    if (log.size() > limit)
        log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(log.size() - limit));
}

}  // namespace sim
