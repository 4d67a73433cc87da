// Noise identification and confidence bounds on generated power-law noise of each type: white noise
// through (1 - B)^(-beta/2) (Kasdin and Walter's filter), whose estimators' expected values follow
// exactly from the filter, so "the true value" is known for every seed.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "stability/analysis.h"
#include "stability/edf.h"
#include "stability/noise.h"

namespace {

using stability::Statistic;

constexpr std::size_t Points = 512;

// The filter's impulse response for phase noise alpha: S_x ~ f^(alpha - 2).
std::vector<double> ImpulseResponse(int alpha, std::size_t n)
{
    const double half = (2 - alpha) / 2.0;
    std::vector<double> h(n);
    h[0] = 1;
    for (std::size_t k = 1; k < n; ++k)
        h[k] = h[k - 1] * (static_cast<double>(k) - 1 + half) / static_cast<double>(k);
    return h;
}

std::vector<double> Phase(const std::vector<double>& h, std::mt19937_64& random)
{
    std::normal_distribution<double> normal(0, 1e-9);
    std::vector<double> w(h.size()), x(h.size(), 0.0);
    for (double& v : w)
        v = normal(random);
    for (std::size_t i = 0; i < x.size(); ++i)
        for (std::size_t k = 0; k <= i; ++k)
            x[i] += h[k] * w[i - k];
    return x;
}

// Each term of the statistic is sum over k of c[k] x[i + k], divided as the statistic divides it.
struct Kernel {
    std::vector<double> c;
    std::size_t terms;
    double divisor;  // the mean of the squared terms over this is the variance
};

Kernel KernelOf(Statistic s, std::size_t m, std::size_t n)
{
    const double tau = static_cast<double>(m);
    Kernel k;
    if (s == Statistic::Mdev) {
        k.c.assign(3 * m, 0.0);
        for (std::size_t i = 0; i < m; ++i) {
            k.c[i] += 1;
            k.c[i + m] -= 2;
            k.c[i + 2 * m] += 1;
        }
        k.terms = n - 3 * m + 1;
        k.divisor = 2 * tau * tau * tau * tau;
    } else if (s == Statistic::Ohdev) {
        k.c.assign(3 * m + 1, 0.0);
        k.c[0] = -1, k.c[m] = 3, k.c[2 * m] = -3, k.c[3 * m] = 1;
        k.terms = n - 3 * m;
        k.divisor = 6 * tau * tau;
    } else {
        k.c.assign(2 * m + 1, 0.0);
        k.c[0] = 1, k.c[m] = -2, k.c[2 * m] = 1;
        k.terms = n - 2 * m;
        k.divisor = 2 * tau * tau;
    }
    return k;
}

// sqrt of the estimator's expected value: term i is sum over l of (sum over k of c[k] h[i+k-l]) w[l].
double TrueDeviation(const std::vector<double>& h, Statistic s, std::size_t m)
{
    const Kernel k = KernelOf(s, m, h.size());
    const std::size_t K = k.c.size() - 1;
    // prefix[r + K + 1] = sum of phi(r')^2 for r' = -K .. r, phi(r) = sum over k of c[k] h[r + k].
    std::vector<double> prefix(h.size() + K + 1, 0.0);
    for (std::size_t shifted = 0; shifted < h.size() + K; ++shifted) {
        const auto r = static_cast<std::ptrdiff_t>(shifted) - static_cast<std::ptrdiff_t>(K);
        double phi = 0;
        for (std::size_t j = 0; j <= K; ++j) {
            const std::ptrdiff_t at = r + static_cast<std::ptrdiff_t>(j);
            if (k.c[j] != 0 && at >= 0 && at < static_cast<std::ptrdiff_t>(h.size()))
                phi += k.c[j] * h[static_cast<std::size_t>(at)];
        }
        prefix[shifted + 1] = prefix[shifted] + phi * phi;
    }
    double mean = 0;
    for (std::size_t i = 0; i < k.terms; ++i)
        mean += prefix[i + K + 1];
    return 1e-9 * std::sqrt(mean / static_cast<double>(k.terms) / k.divisor);
}

TEST(NoiseAndBounds, EachPowerLawNoiseIsIdentifiedAndItsBoundsHoldTheTrueValueAsOftenAsTheyShould)
{
    constexpr int Seeds = 400;
    const Statistic statistics[] = {Statistic::Oadev, Statistic::Mdev, Statistic::Ohdev};
    const stability::TauSet octaves{stability::TauSet::Kind::List, {1, 2, 4, 8, 16}};
    for (int alpha = 2; alpha >= -2; --alpha) {
        const std::vector<double> h = ImpulseResponse(alpha, Points);
        std::map<std::pair<Statistic, std::int64_t>, double> truth;
        for (Statistic s : statistics)
            for (std::int64_t m : {1, 2, 4, 8, 16})
                truth[{s, m}] = TrueDeviation(h, s, static_cast<std::size_t>(m));
        std::map<std::pair<Statistic, std::int64_t>, int> inside;
        std::map<std::int64_t, int> exact;
        int withinOne = 0, asked = 0;
        std::mt19937_64 random(1000 + alpha);
        for (int seed = 0; seed < Seeds; ++seed) {
            const std::vector<double> x = Phase(h, random);
            for (Statistic s : statistics)
                for (const auto& row : stability::Analyse(x, 1, s, octaves).rows) {
                    ASSERT_TRUE(row.alpha && row.lower && row.upper);
                    if (s == Statistic::Oadev) {
                        exact[row.m - 1] += *row.alpha == alpha;
                        withinOne += std::abs(*row.alpha - alpha) <= 1;
                        ++asked;
                    }
                    const double t = truth[{s, row.m}];
                    inside[{s, row.m}] += *row.lower <= t && t <= *row.upper;
                }
        }
        // At m = 1 the lag-1 method is right nine times in ten at least; at longer taus, taking every m-th
        // point folds the noise above 1/tau in, and flicker noise there may be taken for a neighbour: never
        // further off than that.
        EXPECT_GE(exact[0], 0.9 * Seeds) << "alpha " << alpha;
        EXPECT_GE(withinOne, 0.95 * asked) << "alpha " << alpha;
        // 68.3 % of the seeds, within four standard deviations of a binomial count.
        const double spread = 4 * std::sqrt(0.683 * 0.317 / Seeds);
        for (const auto& [key, count] : inside)
            EXPECT_NEAR(count / double(Seeds), 0.683, spread)
                << "alpha " << alpha << ' ' << stability::Name(key.first) << " m " << key.second;
    }
}

TEST(NoiseAndBounds, TheEdfAgreesWithTheClosedFormsForOverlappingAdev)
{
    // The approximations SP 1065 tabulates for overlapping ADEV, N phase points.
    const auto closed = [](int alpha, double N, double m) {
        switch (alpha) {
        case 2:
            return (N + 1) * (N - 2 * m) / (2 * (N - m));
        case 1:
            return std::exp(std::sqrt(std::log((N - 1) / (2 * m)) * std::log((2 * m + 1) * (N - 1) / 4)));
        case 0:
            return (3 * (N - 1) / (2 * m) - 2 * (N - 2) / N) * 4 * m * m / (4 * m * m + 5);
        case -1:
            return m == 1 ? 2 * (N - 2) * (N - 2) / (2.3 * N - 4.9) : 5 * N * N / (4 * m * (N + 3 * m));
        default:
            return (N - 2) / m * ((N - 1) * (N - 1) - 3 * m * (N - 1) + 4 * m * m) / ((N - 3) * (N - 3));
        }
    };
    // Flicker PM is left out: its EDF depends on the measurement's bandwidth, which those forms fix
    // otherwise; at m = 1 and 2 the forms describe their discrete simulations rather than the model.
    for (int alpha : {2, 0, -1, -2})
        for (std::int64_t m : {10, 100, 1000}) {
            const double N = 10001;
            const double edf = stability::DegreesOfFreedom(Statistic::Oadev, alpha, m, 10001);
            EXPECT_NEAR(edf / closed(alpha, N, static_cast<double>(m)), 1, 0.1) << "alpha " << alpha << " m " << m;
        }
}

TEST(NoiseAndBounds, ChiSquaredQuantilesAndTheBoundsTheyGive)
{
    // Two degrees of freedom: P(x) = 1 - exp(-x/2); one: x = z^2 at p = erf(z / sqrt 2).
    for (double p : {0.001, 0.1585, 0.5, 0.8415, 0.999})
        EXPECT_NEAR(stability::ChiSquaredQuantile(p, 2), -2 * std::log(1 - p), 1e-10 * (1 - std::log(1 - p)));
    EXPECT_NEAR(stability::ChiSquaredQuantile(std::erf(1 / std::sqrt(2.0)), 1), 1, 1e-9);
    EXPECT_NEAR(stability::ChiSquaredQuantile(std::erf(2 / std::sqrt(2.0)), 1), 4, 1e-8);
    // Many degrees of freedom: the bounds close in on the value as 1/sqrt(2 edf).
    const auto b = stability::ConfidenceBounds(1.0, 1e6, 0.683);
    EXPECT_NEAR(1 - b.lower, 1 / std::sqrt(2e6), 1e-5);
    EXPECT_NEAR(b.upper - 1, 1 / std::sqrt(2e6), 1e-5);
    const auto few = stability::ConfidenceBounds(1.0, 3, 0.683);
    EXPECT_LT(few.lower, 1);
    EXPECT_GT(few.upper, 1.3);
}

}  // namespace
