#include "stability/noise.h"

#include <algorithm>
#include <cmath>
#include <vector>


namespace stability {

namespace {

// The lag-1 autocorrelation; nullopt for data that does not vary (beyond the rounding of its values: a
// phase ramp differenced is constant to some 1e-16 of it). Plain sums: a ratio to a few digits is all
// the method needs.
std::optional<double> LagOneAutocorrelation(const std::vector<double>& z)
{
    double total = 0;
    double largest = 0;
    for (double v : z) {
        total += v;
        largest = std::max(largest, std::fabs(v));
    }
    const double mean = total / static_cast<double>(z.size());
    double lagged = 0, squares = 0;
    for (std::size_t i = 0; i < z.size(); ++i) {
        const double d = z[i] - mean;
        squares += d * d;
        if (i + 1 < z.size())
            lagged += d * (z[i + 1] - mean);
    }
    const double spread = std::sqrt(squares / static_cast<double>(z.size()));
    if (!(spread > 1e-12 * largest))
        return std::nullopt;
    return lagged / squares;
}

}  // namespace

std::int64_t LongestIdentifiableFactor(std::size_t points)
{
    // floor((N-1)/m) + 1 points remain at factor m.
    const auto n = static_cast<std::int64_t>(points);
    return n < NoiseIdentificationPoints ? 0 : (n - 1) / (NoiseIdentificationPoints - 1);
}

std::optional<int> IdentifyAlpha(std::span<const double> phase, std::int64_t m)
{
    if (m < 1 || m > LongestIdentifiableFactor(phase.size()))
        return std::nullopt;
    std::vector<double> z;
    for (std::size_t i = 0; i < phase.size(); i += static_cast<std::size_t>(m))
        z.push_back(phase[i]);
    // Phase data: differenced at most twice, which reaches random-walk FM.
    constexpr int MaxDifferences = 2;
    for (int d = 0;; ++d) {
        const auto r1 = LagOneAutocorrelation(z);
        if (!r1)
            return std::nullopt;
        const double delta = *r1 / (1 + *r1);
        if (delta < 0.25 || d >= MaxDifferences) {
            // The spectral exponent of the phase (an alternating series has delta -infinity).
            const double p = std::clamp(-2 * (delta + d), -4.0, 0.0);
            return static_cast<int>(std::lround(p)) + 2;
        }
        for (std::size_t i = 0; i + 1 < z.size(); ++i)
            z[i] = z[i + 1] - z[i];
        z.pop_back();
    }
}

}  // namespace stability
