// The output frequency in the unit's own units and back: whole hertz and a fraction of a hertz in
// steps of 2^-32 Hz. Every face, the window's history among them, goes through these two, so that what
// is recorded is what the unit was sent.
#pragma once

#include <cstdint>

namespace protocol {

struct EncodedFrequency {
    std::uint32_t wholeHertz = 0;
    std::uint32_t fraction = 0;  // 2^-32 Hz
    friend bool operator==(const EncodedFrequency&, const EncodedFrequency&) = default;
};

// The nearest value the unit can hold to `hertz` (0 up to 2^32 Hz): W = floor(x) and F = (x - W) * 2^32,
// rounded to nearest with ties to even; a fraction that rounds up to 2^32 is carried into the whole hertz
// (0.99999999999 is sent as 1 Hz, not 0).
EncodedFrequency EncodeFrequency(double hertz);

// The value the unit holds, in hertz.
double DecodeFrequency(EncodedFrequency encoded);

}  // namespace protocol
