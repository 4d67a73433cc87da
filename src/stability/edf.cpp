#include "stability/edf.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stability {

namespace {

// Greenhall and Riley's model of a difference statistic: d-th differences of phase averaged over 1/F
// (in units of tau: F = m for one phase point, F = 1 for the modified statistics' m points), taken
// every 1/S tau (S = m overlapping, S = 1 not).
struct Model {
    int alpha;
    int d;
    double F;
    double S;
};

// The generalized autocovariance of the twice-integrated phase for noise alpha (up to scale).
double Sw(double t, int alpha)
{
    const double a = std::fabs(t);
    const double logA = a > 0 ? std::log(a) : 0;
    switch (alpha) {
    case 2:
        return -a;
    case 1:
        return a * a * logA;
    case 0:
        return a * a * a;
    case -1:
        return -a * a * a * a * logA;
    default:
        return -a * a * a * a * a;
    }
}

// The autocovariance of the averaged phase.
double Sx(double t, const Model& model)
{
    const double h = 1 / model.F;
    return model.F * model.F * (2 * Sw(t, model.alpha) - Sw(t - h, model.alpha) - Sw(t + h, model.alpha));
}

// The autocovariance of its d-th differences at lag t (in units of tau).
double Sz(double t, const Model& model)
{
    static constexpr double Binomial2[] = {1, 4, 6, 4, 1};
    static constexpr double Binomial3[] = {1, 6, 15, 20, 15, 6, 1};
    const double* binomial = model.d == 2 ? Binomial2 : Binomial3;
    double sum = 0;
    for (int k = -model.d; k <= model.d; ++k)
        sum += ((k % 2 == 0) ? 1 : -1) * binomial[k + model.d] * Sx(t + k, model);
    return sum;
}

// Up to this many lags each is summed; beyond, the smooth stretches between the kinks at whole taus are
// integrated (the statistic's terms sit 1/S tau apart, so S is large there).
constexpr std::int64_t ExactLags = 256;
constexpr int Panels = 64;

// The sum over lags j = 1 .. J-1 of (1 - j/M) Sz(j/S)^2.
double LagSum(std::int64_t J, double M, const Model& model)
{
    const auto term = [&](double j) {
        const double z = Sz(j / model.S, model);
        return (1 - j / M) * z * z;
    };
    const auto exact = [&](std::int64_t from, std::int64_t to) {
        double sum = 0;
        for (std::int64_t j = from; j <= to; ++j)
            sum += term(static_cast<double>(j));
        return sum;
    };
    if (J <= ExactLags)
        return exact(1, J - 1);
    const auto S = static_cast<std::int64_t>(model.S);
    double sum = 0;
    for (std::int64_t k = 0; k * S <= J - 1 + 2; ++k) {
        sum += exact(std::max<std::int64_t>(1, k * S - 2), std::min(J - 1, k * S + 2));
        const std::int64_t a = k * S + 3;
        const std::int64_t b = std::min(J - 1, (k + 1) * S - 3);
        if (b - a + 1 <= 2 * Panels) {
            sum += exact(a, b);
            continue;
        }
        // The sum over a .. b is the integral over [a - 1/2, b + 1/2]; midpoint rule.
        const double from = static_cast<double>(a) - 0.5;
        const double width = (static_cast<double>(b - a) + 1) / Panels;
        double integral = 0;
        for (int p = 0; p < Panels; ++p)
            integral += term(from + (p + 0.5) * width);
        sum += integral * width;
    }
    return sum;
}

double GreenhallEdf(const Model& model, std::int64_t m, std::int64_t points)
{
    // L points make one term; M terms in all; J lags are summed.
    const auto L = static_cast<std::int64_t>(static_cast<double>(m) / model.F + 0.5) + m * model.d;
    if (points < L)
        return 0;
    const auto S = static_cast<std::int64_t>(model.S);
    const std::int64_t M = 1 + S * (points - L) / m;
    const std::int64_t J = std::min<std::int64_t>(M, (model.d + 1) * S);
    const double Md = static_cast<double>(M);
    const double z0 = Sz(0, model);
    const double zJ = Sz(static_cast<double>(J) / model.S, model);
    const double basic = z0 * z0 + (1 - static_cast<double>(J) / Md) * zJ * zJ + 2 * LagSum(J, Md, model);
    return Md * z0 * z0 / basic;
}

// The regularized lower incomplete gamma function P(a, x).
double GammaP(double a, double x)
{
    if (x <= 0)
        return 0;
    const double prefix = std::exp(a * std::log(x) - x - std::lgamma(a));
    constexpr int MaxIterations = 100000;
    constexpr double Epsilon = 1e-15;
    if (x < a + 1) {
        double term = 1 / a;
        double sum = term;
        for (int n = 1; n < MaxIterations && std::fabs(term) > std::fabs(sum) * Epsilon; ++n) {
            term *= x / (a + n);
            sum += term;
        }
        return std::min(1.0, sum * prefix);
    }
    // The continued fraction of Q = 1 - P (modified Lentz).
    constexpr double Tiny = 1e-300;
    double b = x + 1 - a;
    double c = 1 / Tiny;
    double d = 1 / b;
    double h = d;
    for (int i = 1; i < MaxIterations; ++i) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < Tiny)
            d = Tiny;
        c = b + an / c;
        if (std::fabs(c) < Tiny)
            c = Tiny;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < Epsilon)
            break;
    }
    return std::max(0.0, 1 - prefix * h);
}

double NormalQuantile(double p)
{
    double lo = -40, hi = 40;
    for (int i = 0; i < 200 && hi - lo > 1e-15; ++i) {
        const double mid = (lo + hi) / 2;
        (0.5 * std::erfc(-mid / std::sqrt(2.0)) < p ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

}  // namespace

double DegreesOfFreedom(Statistic statistic, int alpha, std::int64_t m, std::size_t points)
{
    const auto n = static_cast<std::int64_t>(points);
    const auto md = static_cast<double>(m);
    switch (statistic) {
    case Statistic::Adev:
        return GreenhallEdf({alpha, 2, md, 1}, m, n);
    case Statistic::Oadev:
        return GreenhallEdf({alpha, 2, md, md}, m, n);
    case Statistic::Mdev:
    case Statistic::Tdev:
        return GreenhallEdf({alpha, 2, 1, md}, m, n);
    case Statistic::Hdev:
        return GreenhallEdf({alpha, 3, md, 1}, m, n);
    case Statistic::Ohdev:
        return GreenhallEdf({alpha, 3, md, md}, m, n);
    case Statistic::Totdev: {
        const double ratio = static_cast<double>(n - 1) / md;  // T / tau
        switch (alpha) {
        case 0:
            return 1.50 * ratio;
        case -1:
            return 1.17 * ratio - 0.22;
        case -2:
            return 0.93 * ratio - 0.36;
        default:
            return GreenhallEdf({alpha, 2, md, md}, m, n);
        }
    }
    case Statistic::Mtie:
    case Statistic::TieRms:
        break;
    }
    return 0;
}

double ChiSquaredQuantile(double p, double dof)
{
    const double a = dof / 2;
    const auto cdf = [&](double x) { return GammaP(a, x / 2); };
    // Wilson and Hilferty's approximation to start from, then Newton's steps kept inside a bracket.
    const double z = NormalQuantile(p);
    const double w = 2 / (9 * dof);
    double x = dof * std::pow(std::max(1 - w + z * std::sqrt(w), 1e-3), 3);
    double lo = 0;
    double hi = std::max(2 * x, 1.0);
    while (cdf(hi) < p)
        hi *= 2;
    for (int i = 0; i < 200; ++i) {
        const double f = cdf(x) - p;
        (f < 0 ? lo : hi) = x;
        const double density = std::exp((a - 1) * std::log(x / 2) - x / 2 - std::lgamma(a)) / 2;
        double next = x - f / density;
        if (!(next > lo && next < hi))
            next = (lo + hi) / 2;
        if (std::fabs(next - x) <= 1e-13 * x)
            return next;
        x = next;
    }
    return x;
}

Bounds ConfidenceBounds(double value, double dof, double confidence)
{
    const double tail = (1 - confidence) / 2;
    return {value * std::sqrt(dof / ChiSquaredQuantile(1 - tail, dof)),
            value * std::sqrt(dof / ChiSquaredQuantile(tail, dof))};
}

}  // namespace stability
