// tempravox-monitor --demo: the daemon on the demo's simulated units in real time, with a recorded week
// of one of them in a store of its own in a temporary folder (removed at exit). It opens no device of
// the machine and never reads or writes the system's store.
#pragma once

#include <functional>

#include "monitor/options.h"

namespace monitor_demo {

// Runs until stopRequested; the exit status. Says on standard output where the page is.
int RunDemo(const monitor::Options& options, const std::function<bool()>& stopRequested);

}  // namespace monitor_demo
