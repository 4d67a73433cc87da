// A stability analysis: a statistic of phase data at a set of averaging times, each with its terms,
// value and, for the sigma statistics, the noise found there and 68.3 % confidence bounds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "stability/statistics.h"

namespace stability {

inline constexpr double Confidence = 0.683;

// Octave: m = 1, 2, 4, 8, ...; decade: 1, 2, 4, 10, 20, 40, 100, ...; all: every m; list: the taus
// given (seconds), each the nearest whole multiple of tau0.
struct TauSet {
    enum class Kind { Octave, Decade, All, List };
    Kind kind = Kind::Octave;
    std::vector<double> taus;
};

// "octave", "decade", "all" or "T1,T2,..." (positive seconds); nullopt for anything else.
std::optional<TauSet> ParseTauSet(std::string_view text);

// The averaging factors of `set` from 1 to maxFactor, ascending, each once.
std::vector<std::int64_t> Factors(const TauSet& set, double tau0, std::int64_t maxFactor);

struct Row {
    double tau = 0;
    std::int64_t m = 0;
    std::int64_t n = 0;  // terms
    double value = 0;
    std::optional<double> lower;
    std::optional<double> upper;
    std::optional<int> alpha;
};

struct Analysis {
    Statistic statistic = Statistic::Oadev;
    double tau0 = 1;
    std::size_t points = 0;
    std::vector<Row> rows;
};

// The noise at each tau is identified there (lag-1 autocorrelation), or, beyond the longest tau where
// enough points remain, taken from that tau. Data too short or constant has no alpha and no bounds.
Analysis Analyse(std::span<const double> phase, double tau0, Statistic statistic, const TauSet& taus);

}  // namespace stability
