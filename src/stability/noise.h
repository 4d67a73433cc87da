// The power-law noise at an averaging factor, from the lag-1 autocorrelation of the data (Riley and
// Greenhall's method): alpha = 2 white PM, 1 flicker PM, 0 white FM, -1 flicker FM, -2 random-walk FM.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace stability {

// The fewest points, after taking every m-th phase point, the method is trusted with.
inline constexpr std::int64_t NoiseIdentificationPoints = 30;

// alpha at factor m from every m-th phase point, differenced until they look stationary; nullopt where
// fewer than NoiseIdentificationPoints remain or the data does not vary.
std::optional<int> IdentifyAlpha(std::span<const double> phase, std::int64_t m);

// The largest factor IdentifyAlpha answers at over `points` phase points (0: none): longer taus take the
// noise found there.
std::int64_t LongestIdentifiableFactor(std::size_t points);

}  // namespace stability
