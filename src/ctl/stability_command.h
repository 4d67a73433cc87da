// stability: ADEV and its family of a unit's receiver clock from the history, or of a counter's log.
#pragma once

#include <optional>
#include <string>

#include "ctl/ctl.h"

namespace ctl {

struct StabilityQuery {
    // From the history: a unit (the only one recorded without) over a span.
    std::optional<std::string> serial;
    std::string since = "24h";
    std::optional<std::string> until;
    bool drift = false;  // the receiver's drift (frequency) in place of its bias (phase)
    // From a counter: a file or "-", and what its values are.
    std::optional<std::string> input;
    bool phase = false;
    bool frequency = false;
    bool timestamps = false;
    std::optional<std::string> nominal;  // hertz, with --frequency
    std::string tau0 = "1";
    int column = 1;
    std::string statistic = "oadev";
    std::string taus = "octave";
    bool csv = false;
};

int Stability(const Context& context, const StabilityQuery& query);

}  // namespace ctl
