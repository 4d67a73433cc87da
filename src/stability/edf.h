// Equivalent degrees of freedom of the sigma statistics for a power-law noise, and the confidence bounds
// they give through the chi-squared distribution.
#pragma once

#include <cstddef>
#include <cstdint>

#include "stability/statistics.h"

namespace stability {

// EDF of `statistic` (a sigma one) at factor m over `points` phase points, for noise exponent alpha:
// Greenhall and Riley's finite-difference algorithm for the Allan and Hadamard family, Howe's
// b T/tau - c for TOTDEV (the overlapping ADEV's where the noise is phase noise).
double DegreesOfFreedom(Statistic statistic, int alpha, std::int64_t m, std::size_t points);

// The p-quantile of the chi-squared distribution with `dof` degrees of freedom (0 < p < 1, dof > 0).
double ChiSquaredQuantile(double p, double dof);

struct Bounds {
    double lower = 0;
    double upper = 0;
};

// The two-sided `confidence` interval of a deviation estimated as `value` with `dof` degrees of freedom.
Bounds ConfidenceBounds(double value, double dof, double confidence);

}  // namespace stability
