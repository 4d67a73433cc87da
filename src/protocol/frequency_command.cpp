#include "protocol/frequency_command.h"

#include <cmath>

#include "text/number_text.h"

namespace protocol {

namespace {

constexpr double TwoPow32 = 4294967296.0;

// The whole number the value stands for, or nothing when it is out of range or has a fraction. Inside
// the range the value always fits a signed 32-bit integer.
std::optional<std::uint32_t> WholeHertz(double value)
{
    if (!(value >= WholeHertzMin && value <= WholeHertzMax))
        return std::nullopt;
    const double whole = text::RoundHalfEven(value);
    if (whole != value)
        return std::nullopt;
    return static_cast<std::uint32_t>(whole);
}

struct FractionalFrequency {
    std::uint32_t wholeHertz;
    std::uint32_t fraction;  // 2^-32 Hz
};

// W = floor(x) and F = (x - W) * 2^32, rounded to nearest with ties to even. Both steps are exact in
// double precision: x - floor(x) loses no bits for x >= 0, and scaling by 2^32 only moves the exponent.
// A fraction so close to 1 that it rounds up to 2^32 is carried into the whole hertz: the unit is sent
// W + 1 Hz, the nearest value it can take, not W Hz.
FractionalFrequency EncodeFractional(double x)
{
    const double whole = std::floor(x);
    const double fraction = text::RoundHalfEven((x - whole) * TwoPow32);
    FractionalFrequency encoded{static_cast<std::uint32_t>(whole), 0};
    if (fraction >= TwoPow32)
        ++encoded.wholeHertz;
    else
        encoded.fraction = static_cast<std::uint32_t>(fraction);
    return encoded;
}

}  // namespace

bool FrequencyFits(Firmware firmware, double hertz)
{
    if (TakesWholeHertzOnly(firmware))
        return WholeHertz(hertz).has_value();
    return hertz >= FractionalMin && hertz < FractionalLimit;
}

std::optional<CommandReport> FrequencyCommand(Firmware firmware, double hertz, std::size_t featureReportLength)
{
    if (TakesWholeHertzOnly(firmware)) {
        const std::optional<std::uint32_t> whole = WholeHertz(hertz);
        if (!whole)
            return std::nullopt;
        return WholeHertzCommand(*whole, featureReportLength);
    }
    if (!FrequencyFits(firmware, hertz))
        return std::nullopt;
    const FractionalFrequency encoded = EncodeFractional(hertz);
    return FractionalFrequencyCommand(encoded.wholeHertz, encoded.fraction, featureReportLength);
}

}  // namespace protocol
