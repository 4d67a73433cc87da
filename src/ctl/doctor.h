// doctor: why a unit is or is not reachable on this machine, and how to fix each problem. The checks
// are the operating system's (doctor_linux.cpp, doctor_windows.cpp); the report is the same.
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

// The checks of the build's operating system.
std::vector<Check> DiagnoseMachine(const Context& context);

// Linux: read from /dev, /sys, the udev rule folders and /proc under Environment::root.
std::vector<Check> Diagnose(const Environment& environment);

// Exit 0 only when every check is ok.
int Doctor(const Context& context);

}  // namespace ctl
