// The stability analysis at its budgets: overlapping ADEV at every octave tau of 1,000,000 phase
// points, all nine statistics at octave taus of 557,000 points, overlapping ADEV at every averaging
// factor up to N/3 of 20,000 points. Each is the whole analysis: values, noise identification, bounds.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "stability/analysis.h"
#include "stability/data.h"

namespace {

// White FM at 1e-11 with a little white PM: phase in seconds, as a disciplined oscillator gives it.
std::vector<double> Phase(std::size_t points)
{
    std::mt19937_64 random(42);
    std::normal_distribution<double> frequency(0, 1e-11), phase(0, 1e-12);
    std::vector<double> y(points - 1);
    for (double& v : y)
        v = frequency(random);
    std::vector<double> x = stability::PhaseFromFrequency(y, 1);
    for (double& v : x)
        v += phase(random);
    return x;
}

void OadevOctavesOfAMillionPoints(benchmark::State& state)
{
    const std::vector<double> x = Phase(1'000'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(stability::Analyse(x, 1, stability::Statistic::Oadev, {}));
}
BENCHMARK(OadevOctavesOfAMillionPoints)->Unit(benchmark::kMillisecond);

void AllNineStatisticsOctavesOf557000Points(benchmark::State& state)
{
    const std::vector<double> x = Phase(557'000);
    for (auto _ : state)
        for (const stability::Statistic s : stability::AllStatistics)
            benchmark::DoNotOptimize(stability::Analyse(x, 1, s, {}));
}
BENCHMARK(AllNineStatisticsOctavesOf557000Points)->Unit(benchmark::kMillisecond);

void OadevEveryFactorToAThirdOf20000Points(benchmark::State& state)
{
    const std::vector<double> x = Phase(20'000);
    stability::TauSet taus{stability::TauSet::Kind::List, {}};
    for (int m = 1; m <= 20'000 / 3; ++m)
        taus.taus.push_back(m);
    for (auto _ : state)
        benchmark::DoNotOptimize(stability::Analyse(x, 1, stability::Statistic::Oadev, taus));
}
BENCHMARK(OadevEveryFactorToAThirdOf20000Points)->Unit(benchmark::kMillisecond);

}  // namespace
