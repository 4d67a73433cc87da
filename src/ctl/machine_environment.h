// What tempravoxctl takes from the machine beyond the platform: the user, and a stop request from
// Ctrl-C, a closed terminal or a service manager. Defined per operating system
// (machine_environment_linux.cpp, machine_environment_windows.cpp).
#pragma once

#include "ctl/ctl.h"

namespace ctl {

// Installs the stop handlers once; the environment's stopRequested reports them.
Environment MachineEnvironment();

}  // namespace ctl
