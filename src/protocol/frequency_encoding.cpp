#include "protocol/frequency_encoding.h"

#include <cmath>

#include "text/number_text.h"

namespace protocol {

namespace {

constexpr double TwoPow32 = 4294967296.0;

}  // namespace

// Both steps are exact in double precision: x - floor(x) loses no bits for x >= 0, and scaling by 2^32
// only moves the exponent.
EncodedFrequency EncodeFrequency(double hertz)
{
    const double whole = std::floor(hertz);
    const double fraction = text::RoundHalfEven((hertz - whole) * TwoPow32);
    EncodedFrequency encoded{static_cast<std::uint32_t>(whole), 0};
    if (fraction >= TwoPow32)
        ++encoded.wholeHertz;
    else
        encoded.fraction = static_cast<std::uint32_t>(fraction);
    return encoded;
}

double DecodeFrequency(EncodedFrequency encoded) { return encoded.wholeHertz + encoded.fraction / TwoPow32; }

}  // namespace protocol
