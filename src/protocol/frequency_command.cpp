#include "protocol/frequency_command.h"

#include <cmath>

#include "protocol/frequency_encoding.h"
#include "text/number_text.h"

namespace protocol {

namespace {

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
    const EncodedFrequency encoded = EncodeFrequency(hertz);
    return FractionalFrequencyCommand(encoded.wholeHertz, encoded.fraction, featureReportLength);
}

}  // namespace protocol
