/*
 * Converts frequency data and event timestamps to phase in seconds. Timestamps are handled as
 * pairs of integers, and each arithmetic step passes through one normalising helper, so the
 * fraction stays within 0 to 1e18 and the whole seconds are a floor. Rounding to double comes
 * last, once the large common parts have cancelled.
 */
#include "stability/data.h"

#include <cctype>
#include <charconv>
#include <string>

#include "stability/summation.h"

namespace stability {

namespace {

Timestamp Normalized(std::int64_t seconds, std::int64_t attoseconds)
{
    // Integer division truncates toward zero, so a negative remainder must borrow a second: (0,
    // -1) becomes (-1, 999999999999999999).
    seconds += attoseconds / AttosecondsPerSecond;
    attoseconds %= AttosecondsPerSecond;
    if (attoseconds < 0) {
        attoseconds += AttosecondsPerSecond;
        --seconds;
    }
    return {seconds, attoseconds};
}

Timestamp Difference(Timestamp a, Timestamp b)
{
    return Normalized(a.seconds - b.seconds, a.attoseconds - b.attoseconds);
}

// t times a count, exactly: the attoseconds split at 1e9 so that no product leaves 64 bits for the
// counts a data set has (below 9e9).
Timestamp Times(Timestamp t, std::int64_t count)
{
    constexpr std::int64_t Giga = 1'000'000'000;
    const std::int64_t high = t.attoseconds / Giga;  // nanoseconds
    const std::int64_t low = t.attoseconds % Giga;   // attoseconds below a nanosecond
    const std::int64_t nanoseconds = high * count;
    const Timestamp fromLow = Normalized(0, low * count);
    // For 0.1 s times 25, high is 1e8 and low is 0; 2.5e9 nanoseconds give 2 s, and the remaining
    // 5e8 give 5e17 attoseconds.
    return Normalized(t.seconds * count + nanoseconds / Giga + fromLow.seconds,
                      (nanoseconds % Giga) * Giga + fromLow.attoseconds);
}

}  // namespace

std::vector<double> PhaseFromFrequency(std::span<const double> y, double tau0)
{
    std::vector<double> x;
    x.reserve(y.size() + 1);
    CompensatedSum sum;
    x.push_back(0);
    for (double v : y) {
        sum.add(v * tau0);
        x.push_back(sum.value());
    }
    return x;
}

double FractionalFromHertz(double hertz, double nominalHertz)
{
    return (hertz - nominalHertz) / nominalHertz;
}

std::optional<Timestamp> ParseTimestamp(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The digits, and how many of them come before the decimal point.
    std::string digits;
    // The point is an index into digits and may fall outside them. "1.5e-3" gives digits "15" and
    // point 1, moved to -2 by the exponent; the fraction loop then reads 0, 0, 1, 5 and zeros,
    // which is 1.5e15 attoseconds.
    std::int64_t point = -1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
        else if (c == '.' && point < 0)
            point = static_cast<std::int64_t>(digits.size());
        else
            break;
    }
    if (digits.empty())
        return std::nullopt;
    if (point < 0)
        point = static_cast<std::int64_t>(digits.size());
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        int exponent = 0;
        const char* first = text.data() + i + 1;
        if (first < text.data() + text.size() && *first == '+')
            ++first;
        const auto [end, error] = std::from_chars(first, text.data() + text.size(), exponent);
        if (error != std::errc() || exponent < -400 || exponent > 400)
            return std::nullopt;
        point += exponent;
        i = static_cast<std::size_t>(end - text.data());
    }
    if (i != text.size())
        return std::nullopt;
    // Whole digits (padded with zeros where the point moved past them) and 18 fraction digits.
    std::int64_t whole = 0;
    for (std::int64_t k = 0; k < point; ++k) {
        const char c = k < static_cast<std::int64_t>(digits.size()) ? digits[static_cast<std::size_t>(k)] : '0';
        // Tested before multiplying, so whole never exceeds 18 digits; leading zeros do not count
        // toward the limit.
        if (whole > 99'999'999'999'999'999)
            return std::nullopt;
        whole = whole * 10 + (c - '0');
    }
    std::int64_t fraction = 0;
    for (std::int64_t k = point; k < point + 18; ++k) {
        const bool inside = k >= 0 && k < static_cast<std::int64_t>(digits.size());
        fraction = fraction * 10 + (inside ? digits[static_cast<std::size_t>(k)] - '0' : 0);
    }
    // "-12.5" is negated in both parts and normalised to (-13, 5e17), keeping the fraction
    // positive.
    return negative ? Normalized(-whole, -fraction) : Timestamp{whole, fraction};
}

std::vector<double> PhaseFromTimestamps(std::span<const Timestamp> t, Timestamp tau0)
{
    std::vector<double> x;
    x.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i)
        x.push_back(Seconds(Difference(Difference(t[i], t[0]), Times(tau0, static_cast<std::int64_t>(i)))));
    return x;
}

// For -1 ps, stored as (-1, 999999999999000000), the negative branch computes 0 + -1e6 / 1e18 =
// -1e-12.
double Seconds(Timestamp t)
{
    // A negative value as a negative fraction, so that -1 ps is not -1 s + 0.999999999999 s.
    if (t.seconds < 0 && t.attoseconds > 0)
        return static_cast<double>(t.seconds + 1) + static_cast<double>(t.attoseconds - AttosecondsPerSecond) / 1e18;
    return static_cast<double>(t.seconds) + static_cast<double>(t.attoseconds) / 1e18;
}

}  // namespace stability
