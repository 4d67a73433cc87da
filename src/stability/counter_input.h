// A time-interval counter's log: one value a line, in whitespace- or comma-separated columns, with
// '#' and '%' starting a comment; read as phase, fractional frequency, frequency in hertz against a
// nominal, or event timestamps, and turned into phase.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "stability/data.h"

namespace stability {

struct CounterFormat {
    enum class Kind { Phase, Frequency, Timestamps };
    Kind kind = Kind::Phase;
    int column = 1;                     // 1 = the first
    std::optional<double> nominalHertz;  // frequency in hertz against this nominal
    Timestamp tau0{1, 0};
};

struct InputError {
    std::size_t line = 0;  // 1 = the first; 0: the input as a whole
    std::string message;
};

// The phase (seconds) the input gives, or the first line that is not a value of the format.
std::variant<std::vector<double>, InputError> ReadCounterPhase(std::istream& in, const CounterFormat& format);

}  // namespace stability
