/*
 * Computes each stability statistic of a phase record at one averaging factor, together with the
 * number of terms behind it. Evaluate picks the kernel and its span, stride and divisor; the
 * kernels do not check the factor, so it must first be held within 1 .. MaxFactor for the same
 * number of points. The total deviation also needs the array Reflected builds from the same phase.
 * Sums of squares go through CompensatedSum, so long records keep their precision. A single table
 * ties each statistic to its two names.
 */
#include "stability/statistics.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "stability/summation.h"

namespace stability {

namespace {

struct Names {
    Statistic statistic;
    std::string_view name;
    std::string_view title;
};

constexpr Names Table[] = {
    {Statistic::Adev, "adev", "ADEV"},
    {Statistic::Oadev, "oadev", "overlapping ADEV"},
    {Statistic::Mdev, "mdev", "MDEV"},
    {Statistic::Tdev, "tdev", "TDEV"},
    {Statistic::Hdev, "hdev", "HDEV"},
    {Statistic::Ohdev, "ohdev", "overlapping HDEV"},
    {Statistic::Totdev, "totdev", "TOTDEV"},
    {Statistic::Mtie, "mtie", "MTIE"},
    {Statistic::TieRms, "tierms", "TIE rms"},
};

// The search result is dereferenced unchecked, so every enumerator must have a row in Table.
const Names& Entry(Statistic statistic)
{
    return *std::find_if(std::begin(Table), std::end(Table), [&](const Names& n) { return n.statistic == statistic; });
}

// Reads x[i] .. x[i + 2m]. A constant phase offset and a constant frequency offset both cancel:
// for x = 5, 7, 9 and m = 1 it gives 9 - 14 + 5 = 0.
double D2(std::span<const double> x, std::size_t i, std::size_t m)
{
    return x[i + 2 * m] - 2 * x[i + m] + x[i];
}

// Reads up to x[i + 3m]. Beyond what D2 cancels, a quadratic phase, that is a linear frequency
// drift, drops out too.
double D3(std::span<const double> x, std::size_t i, std::size_t m)
{
    return x[i + 3 * m] - 3 * x[i + 2 * m] + 3 * x[i + m] - x[i];
}

// The same as types, so that each is inlined where a sum takes it.
struct SecondDifference {
    double operator()(std::span<const double> x, std::size_t i, std::size_t m) const { return D2(x, i, m); }
};
struct ThirdDifference {
    double operator()(std::span<const double> x, std::size_t i, std::size_t m) const { return D3(x, i, m); }
};

// sqrt(sum of squares of the differences at i = 0, stride, 2 stride, ... / (divisor n)) / tau. Four
// sums side by side: each compensated addition waits on the one before it, and these long sums of
// squares are the statistics' whole cost.
template <typename Difference>
Estimate Differences(std::span<const double> x, std::size_t m, std::size_t span, std::size_t stride, double divisor,
                     double tau, Difference difference)
{
    // Unsigned, so x must hold more than span * m points or this wraps. With 10 points, m = 2 and
    // span 2, last is 5: stride 1 gives 6 terms, stride 2 gives 3 (i = 0, 2, 4).
    const std::size_t last = x.size() - 1 - span * m;  // the last i
    const std::size_t n = last / stride + 1;
    CompensatedSum sums[4];
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4)
        for (std::size_t lane = 0; lane < 4; ++lane) {
            const double d = difference(x, (k + lane) * stride, m);
            sums[lane].add(d * d);
        }
    // The up to three terms left over go to the first lane.
    for (; k < n; ++k) {
        const double d = difference(x, k * stride, m);
        sums[0].add(d * d);
    }
    CompensatedSum total;
    for (const CompensatedSum& lane : sums)
        total.add(lane.value());
    return {static_cast<std::int64_t>(n), std::sqrt(total.value() / (divisor * static_cast<double>(n))) / tau};
}

Estimate Modified(std::span<const double> x, std::size_t m, double tau)
{
    // The inner sum over i = j .. j+m-1 of D2(i), moved along by one term each step.
    CompensatedSum inner;
    // The first window, i = 0 .. m-1, reads up to x[3m - 1], so at least 3m points are needed.
    for (std::size_t i = 0; i < m; ++i)
        inner.add(D2(x, i, m));
    CompensatedSum sum;
    const std::size_t n = x.size() - 3 * m + 1;
    for (std::size_t j = 0;; ++j) {
        const double s = inner.value();
        sum.add(s * s);
        // Must leave before sliding: at the last j = N - 3m the next D2 would read x[N], one past
        // the end.
        if (j + 1 == n)
            break;
        // One term enters and one leaves, so a step costs the same at any m. The compensation
        // matters here, since a plain running sum would carry its rounding error into all later
        // windows.
        inner.add(D2(x, j + m, m));
        inner.add(-D2(x, j, m));
    }
    const double md = static_cast<double>(m);
    return {static_cast<std::int64_t>(n), std::sqrt(sum.value() / (2 * md * md * tau * tau * static_cast<double>(n)))};
}

Estimate Total(std::span<const double> reflected, std::size_t points, std::size_t m, double tau)
{
    // reflected[k] is x*(k - (N-2)); the terms are i = 1 .. N-2.
    const std::size_t offset = points - 2;
    CompensatedSum sum;
    for (std::size_t i = 1; i + 1 < points; ++i) {
        // reflected[offset] is x[0], so k is the position of x[i], and k - m and k + m may fall in
        // the mirrored parts near the ends.
        const std::size_t k = i + offset;
        const double d = reflected[k - m] - 2 * reflected[k] + reflected[k + m];
        sum.add(d * d);
    }
    const double n = static_cast<double>(points - 2);
    return {static_cast<std::int64_t>(points - 2), std::sqrt(sum.value() / (2 * tau * tau * n))};
}

// Finds the largest peak-to-peak phase over all windows of m + 1 points in one pass. `high` keeps
// falling values and `low` rising ones, so their fronts are the window's maximum and minimum. For
// x = 0, 2, 1 and m = 1 the windows spread 2 and 1, and the result is 2 over 2 windows.
Estimate MaxTimeIntervalError(std::span<const double> x, std::size_t m)
{
    // Indices of the window's candidates for its maximum and minimum, oldest first.
    std::deque<std::size_t> high, low;
    double largest = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // A point no larger than the new one can never be the maximum again, because the new one
        // stays in the window longer.
        while (!high.empty() && x[high.back()] <= x[i])
            high.pop_back();
        high.push_back(i);
        while (!low.empty() && x[low.back()] >= x[i])
            low.pop_back();
        low.push_back(i);
        if (i < m)
            continue;
        const std::size_t first = i - m;
        // Needs no empty check: index i was just pushed and is not below `first`.
        while (high.front() < first)
            high.pop_front();
        while (low.front() < first)
            low.pop_front();
        largest = std::max(largest, x[high.front()] - x[low.front()]);
    }
    return {static_cast<std::int64_t>(x.size() - m), largest};
}

Estimate TimeIntervalErrorRms(std::span<const double> x, std::size_t m)
{
    CompensatedSum sum;
    const std::size_t n = x.size() - m;
    for (std::size_t i = 0; i < n; ++i) {
        // No mean is removed, so a constant frequency offset counts towards the result.
        const double d = x[i + m] - x[i];
        sum.add(d * d);
    }
    return {static_cast<std::int64_t>(n), std::sqrt(sum.value() / static_cast<double>(n))};
}

}  // namespace

std::string_view Name(Statistic statistic)
{
    return Entry(statistic).name;
}

std::string_view Title(Statistic statistic)
{
    return Entry(statistic).title;
}

// Matches the short name exactly, case included: "adev" is found, "ADEV" is not.
std::optional<Statistic> StatisticNamed(std::string_view name)
{
    for (const Names& n : Table)
        if (n.name == name)
            return n.statistic;
    return std::nullopt;
}

bool IsSigma(Statistic statistic)
{
    // Defined by exclusion, so an enumerator added later counts as a sigma statistic unless it is
    // named here.
    return statistic != Statistic::Mtie && statistic != Statistic::TieRms;
}

std::int64_t MaxFactor(Statistic statistic, std::size_t points)
{
    const auto n = static_cast<std::int64_t>(points);
    // Without this, an empty record would give n - 1 = -1 for MTIE and TIE rms.
    if (n < 2)
        return 0;
    switch (statistic) {
    case Statistic::Adev:
    case Statistic::Oadev:
        // The widest difference spans 2m intervals, and n points have n - 1 of them: 10 points
        // allow m = 4.
        return (n - 1) / 2;
    case Statistic::Mdev:
    case Statistic::Tdev:
        // A term takes 3m points, not 3m intervals: 10 points allow m = 3, which leaves 10 - 9 + 1
        // = 2 terms.
        return n / 3;
    case Statistic::Hdev:
    case Statistic::Ohdev:
        return (n - 1) / 3;
    case Statistic::Totdev:
        return n < 3 ? 0 : (n - 1) / 2;
    case Statistic::Mtie:
    case Statistic::TieRms:
        return n - 1;
    }
    return 0;
}

Estimate Evaluate(Statistic statistic, std::span<const double> phase, std::int64_t factor, double tau0,
                  std::span<const double> reflected)
{
    const auto m = static_cast<std::size_t>(factor);
    const double tau = static_cast<double>(factor) * tau0;
    switch (statistic) {
    case Statistic::Adev:
        // Stride m takes every m-th difference; the overlapping form below uses stride 1 and so
        // gets about m times as many terms.
        return Differences(phase, m, 2, m, 2, tau, SecondDifference{});
    case Statistic::Oadev:
        return Differences(phase, m, 2, 1, 2, tau, SecondDifference{});
    case Statistic::Mdev:
        return Modified(phase, m, tau);
    case Statistic::Tdev: {
        Estimate e = Modified(phase, m, tau);
        // TDEV is MDEV scaled by tau / sqrt(3); the number of terms stays the same.
        e.value *= tau / std::sqrt(3.0);
        return e;
    }
    case Statistic::Hdev:
        // The divisor 6 is 1 + 4 + 1, the squared weights of the second difference of averaged
        // frequencies, as 2 is 1 + 1 for the Allan family's first difference.
        return Differences(phase, m, 3, m, 6, tau, ThirdDifference{});
    case Statistic::Ohdev:
        return Differences(phase, m, 3, 1, 6, tau, ThirdDifference{});
    case Statistic::Totdev:
        return Total(reflected, phase.size(), m, tau);
    case Statistic::Mtie:
        return MaxTimeIntervalError(phase, m);
    case Statistic::TieRms:
        return TimeIntervalErrorRms(phase, m);
    }
    return {};
}

std::vector<double> Reflected(std::span<const double> x)
{
    const std::size_t n = x.size();
    std::vector<double> out;
    if (n < 3)
        return out;
    out.reserve(3 * n - 4);
    // Counts down so that the farthest mirrored point comes first. For x = 0, 1, 3 the result is
    // -1, 0, 1, 3, 5.
    for (std::size_t j = n - 2; j >= 1; --j)
        out.push_back(2 * x[0] - x[j]);
    out.insert(out.end(), x.begin(), x.end());
    for (std::size_t j = 1; j <= n - 2; ++j)
        out.push_back(2 * x[n - 1] - x[n - 1 - j]);
    return out;
}

}  // namespace stability
