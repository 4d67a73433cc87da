// The statistics against the published values of NIST SP 1065's 1000-point test set, and the cases at
// their edges: too few points, constant data, a single step, a very long record.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stability/analysis.h"
#include "stability/data.h"
#include "stability/statistics.h"

namespace {

using stability::Statistic;

// n0 = 1234567890, n(i+1) = 16807 n(i) mod 2147483647, y(i) = n(i) / 2147483647, i = 0 .. 999.
std::vector<double> ReferencePhase()
{
    std::vector<double> y;
    for (std::int64_t n = 1234567890; y.size() < 1000; n = 16807 * n % 2147483647)
        y.push_back(static_cast<double>(n) / 2147483647.0);
    return stability::PhaseFromFrequency(y, 1);
}

struct Published {
    Statistic statistic;
    std::int64_t m;
    double value;  // as printed: seven significant digits
};

TEST(Statistics, GiveTheReferenceSetsPublishedValuesToTheLastDigit)
{
    const Published table[] = {
        {Statistic::Adev, 1, 2.922319e-01},   {Statistic::Adev, 10, 9.965736e-02},
        {Statistic::Adev, 100, 3.897804e-02}, {Statistic::Oadev, 10, 9.159953e-02},
        {Statistic::Oadev, 100, 3.241343e-02}, {Statistic::Mdev, 10, 6.172376e-02},
        {Statistic::Mdev, 100, 2.170921e-02}, {Statistic::Tdev, 1, 1.687202e-01},
        {Statistic::Tdev, 10, 3.563623e-01},  {Statistic::Tdev, 100, 1.253382},
        {Statistic::Hdev, 1, 2.943883e-01},   {Statistic::Hdev, 10, 1.052754e-01},
        {Statistic::Hdev, 100, 3.910860e-02}, {Statistic::Ohdev, 10, 9.581083e-02},
        {Statistic::Ohdev, 100, 3.237638e-02}, {Statistic::Totdev, 10, 9.134743e-02},
        {Statistic::Totdev, 100, 3.406530e-02},
    };
    const std::vector<double> x = ReferencePhase();
    ASSERT_EQ(x.size(), 1001u);
    const std::vector<double> reflected = stability::Reflected(x);
    for (const Published& p : table) {
        const double unit = std::pow(10.0, std::floor(std::log10(p.value)) - 6);
        const double value = stability::Evaluate(p.statistic, x, p.m, 1, reflected).value;
        EXPECT_NEAR(value, p.value, unit) << stability::Name(p.statistic) << " at m " << p.m;
    }
}

TEST(Statistics, CountTheirTermsAndStopWhereNoneIsLeft)
{
    const std::vector<double> x = ReferencePhase();  // N = 1001
    struct Case {
        Statistic statistic;
        std::int64_t m;
        std::int64_t terms;
        std::int64_t maxFactor;
    };
    const Case cases[] = {
        {Statistic::Adev, 10, 99, 500},    {Statistic::Oadev, 10, 981, 500},   {Statistic::Mdev, 10, 972, 333},
        {Statistic::Tdev, 333, 3, 333},    {Statistic::Hdev, 10, 98, 333},     {Statistic::Ohdev, 10, 971, 333},
        {Statistic::Totdev, 10, 999, 500}, {Statistic::Mtie, 10, 991, 1000},   {Statistic::TieRms, 1000, 1, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stability::MaxFactor(c.statistic, x.size()), c.maxFactor) << stability::Name(c.statistic);
        EXPECT_EQ(stability::Evaluate(c.statistic, x, c.m, 1, stability::Reflected(x)).terms, c.terms)
            << stability::Name(c.statistic);
        const auto a = stability::Analyse(x, 1, c.statistic, {stability::TauSet::Kind::All, {}});
        ASSERT_EQ(a.rows.size(), static_cast<std::size_t>(c.maxFactor));
        EXPECT_GE(a.rows.back().n, 1);
    }
    for (const Statistic s : stability::AllStatistics) {
        EXPECT_TRUE(stability::Analyse(std::vector<double>{0.0, 1e-9}, 1, s, {}).rows.size() <= 1u);
        EXPECT_TRUE(stability::Analyse(std::vector<double>{}, 1, s, {}).rows.empty());
        EXPECT_TRUE(stability::Analyse(std::vector<double>{1e-9}, 1, s, {}).rows.empty());
    }
}

TEST(Statistics, ConstantDataAndASingleStepGiveFiniteValuesWithoutBoundsWhereNothingVaries)
{
    // A constant frequency offset is a phase ramp: every difference statistic is zero, MTIE is the ramp.
    std::vector<double> ramp;
    for (int i = 0; i < 200; ++i)
        ramp.push_back(1e-9 * i);
    for (const Statistic s : stability::AllStatistics) {
        const auto a = stability::Analyse(ramp, 1, s, {});
        ASSERT_FALSE(a.rows.empty());
        for (const auto& row : a.rows) {
            const double expected = s == Statistic::Mtie || s == Statistic::TieRms ? 1e-9 * row.tau : 0;
            EXPECT_NEAR(row.value, expected, 1e-12 * row.tau + 1e-22) << stability::Name(s) << " at " << row.tau;
            EXPECT_FALSE(row.alpha) << stability::Name(s);
            EXPECT_FALSE(row.lower);
        }
    }
    // One phase step of 1 ns in the middle: each term that spans it sees it once.
    std::vector<double> step(101, 0.0);
    for (std::size_t i = 50; i < step.size(); ++i)
        step[i] = 1e-9;
    EXPECT_NEAR(stability::Evaluate(Statistic::Oadev, step, 1, 1).value, std::sqrt(2e-18 / (2 * 99.0)), 1e-24);
    EXPECT_NEAR(stability::Evaluate(Statistic::Mtie, step, 1, 1).value, 1e-9, 1e-24);
    for (const Statistic s : stability::AllStatistics)
        for (const auto& row : stability::Analyse(step, 1, s, {stability::TauSet::Kind::All, {}}).rows) {
            EXPECT_TRUE(std::isfinite(row.value)) << stability::Name(s);
            if (row.lower) {
                EXPECT_TRUE(std::isfinite(*row.lower) && std::isfinite(*row.upper)) << stability::Name(s);
                EXPECT_LE(*row.lower, row.value);
                EXPECT_GE(*row.upper, row.value);
            }
        }
}

TEST(Statistics, TenMillionTermsKeepFifteenDigits)
{
    // x alternating +a, -a: every second difference at m = 1 is 4a, so OADEV = sqrt(8) a and
    // TIE rms at 1 is 2a exactly, over 1e7 equal squares a plain sum would lose digits on.
    const double a = 0.1e-9;
    std::vector<double> x(10'000'000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = i % 2 ? -a : a;
    EXPECT_NEAR(stability::Evaluate(Statistic::Oadev, x, 1, 1).value / (std::sqrt(8.0) * a), 1, 1e-15);
    EXPECT_NEAR(stability::Evaluate(Statistic::TieRms, x, 1, 1).value / (2 * a), 1, 1e-15);
    // Frequency summed into phase over as many points keeps its digits too.
    const std::vector<double> y(10'000'000, 0.1);
    EXPECT_NEAR(stability::PhaseFromFrequency(y, 1).back() / 1e6, 1, 1e-15);
}

TEST(TauSets, OctaveDecadeAllAndAListOfTaus)
{
    using stability::TauSet;
    EXPECT_EQ(stability::Factors(*stability::ParseTauSet("octave"), 1, 100),
              (std::vector<std::int64_t>{1, 2, 4, 8, 16, 32, 64}));
    EXPECT_EQ(stability::Factors(*stability::ParseTauSet("decade"), 1, 400),
              (std::vector<std::int64_t>{1, 2, 4, 10, 20, 40, 100, 200, 400}));
    EXPECT_EQ(stability::Factors(*stability::ParseTauSet("all"), 1, 3), (std::vector<std::int64_t>{1, 2, 3}));
    // Seconds at tau0 0.5 s: the nearest multiple, each once, those beyond the data left out.
    EXPECT_EQ(stability::Factors(*stability::ParseTauSet("10,1,1.1,500"), 0.5, 100),
              (std::vector<std::int64_t>{2, 20}));
    for (const char* bad : {"", "weekly", "1,,2", "1,-2", "0", "1e999", "2s"})
        EXPECT_FALSE(stability::ParseTauSet(bad)) << bad;
}

}  // namespace
