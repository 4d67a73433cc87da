// The time-domain stability statistics of phase data x (seconds) at interval tau0, each at one averaging
// factor m (tau = m tau0): the Allan family, the total deviation, MTIE and TIE rms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace stability {

enum class Statistic { Adev, Oadev, Mdev, Tdev, Hdev, Ohdev, Totdev, Mtie, TieRms };

inline constexpr Statistic AllStatistics[] = {Statistic::Adev,  Statistic::Oadev, Statistic::Mdev,
                                              Statistic::Tdev,  Statistic::Hdev,  Statistic::Ohdev,
                                              Statistic::Totdev, Statistic::Mtie, Statistic::TieRms};

// Its name on the command line and in JSON ("oadev"), and the one a person reads ("overlapping ADEV").
std::string_view Name(Statistic statistic);
std::string_view Title(Statistic statistic);
std::optional<Statistic> StatisticNamed(std::string_view name);

// The sigma statistics (all but MTIE and TIE rms) have confidence bounds and a noise type.
bool IsSigma(Statistic statistic);

// The largest averaging factor that leaves the statistic at least one term over `points` phase points
// (0: none). TOTDEV stops at half the record, where its degrees of freedom are known.
std::int64_t MaxFactor(Statistic statistic, std::size_t points);

struct Estimate {
    std::int64_t terms = 0;
    double value = 0;
};

// The statistic at averaging factor m (1 <= m <= MaxFactor); TOTDEV wants the reflected phase of
// `Reflected` in `reflected`, the others ignore it.
Estimate Evaluate(Statistic statistic, std::span<const double> phase, std::int64_t m, double tau0,
                  std::span<const double> reflected = {});

// The phase reflected at both ends, as TOTDEV extends it: x*(-j) = 2 x[0] - x[j] and
// x*(N-1+j) = 2 x[N-1] - x[N-1-j] for j = 1 .. N-2; element k is x*(k - (N-2)).
std::vector<double> Reflected(std::span<const double> phase);

}  // namespace stability
