// The data a statistic starts from, all turned into phase once: fractional frequency by a running sum,
// frequency in hertz against its nominal, and event timestamps kept exact as whole seconds and fraction.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace stability {

// x[0] = 0, x[i+1] = x[i] + y[i] tau0 (one point more than y), summed without loss.
std::vector<double> PhaseFromFrequency(std::span<const double> y, double tau0);

// f / f0 - 1, as (f - f0) / f0, which keeps the digits f and f0 share.
double FractionalFromHertz(double hertz, double nominalHertz);

// An instant (or interval) in seconds, exactly as written to 1e-18 s: whole seconds (floor) and the
// fraction in attoseconds, 0 <= attoseconds < 1e18. A double holds some 16 digits; a counter's
// timestamp of 1e6 s written to 1e-12 s has 18.
struct Timestamp {
    std::int64_t seconds = 0;
    std::int64_t attoseconds = 0;
};

inline constexpr std::int64_t AttosecondsPerSecond = 1'000'000'000'000'000'000;

// A decimal number of seconds ("-12.5", "1000000.000000000123", "1.5e-3"); digits past 1e-18 s are
// dropped; nullopt for anything else or beyond 18 whole digits.
std::optional<Timestamp> ParseTimestamp(std::string_view text);

// x[i] = (t[i] - t[0]) - i tau0, in exact arithmetic until the (small) result is made a double.
std::vector<double> PhaseFromTimestamps(std::span<const Timestamp> t, Timestamp tau0);

double Seconds(Timestamp t);

}  // namespace stability
