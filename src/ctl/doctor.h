// doctor: why a unit is or is not reachable on this Linux machine, read from its /dev, /sys, udev rule
// folders and /proc under Environment::root. Each problem comes with the command that fixes it.
#pragma once

#include <string>
#include <vector>

#include "ctl/ctl.h"

namespace ctl {

struct Check {
    std::string name;  // "hidraw", "unit", "access", "udev rule", "clock"
    bool ok = false;
    std::string detail;
    std::string fix;  // empty when ok
};

std::vector<Check> Diagnose(const Environment& environment);

// Exit 0 only when every check is ok.
int Doctor(const Context& context);

}  // namespace ctl
