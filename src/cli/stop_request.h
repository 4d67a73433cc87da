// A stop asked of a program that runs until then (tempravoxctl watch, the monitor): Ctrl-C, a closed
// terminal or a service manager's stop. Defined per operating system (stop_request_posix.cpp,
// stop_request_windows.cpp).
#pragma once

#include <cstdint>
#include <functional>

namespace cli {

// Installs the handlers once; the function tells whether a stop was asked since.
std::function<bool()> InstallStopRequest();
// After InstallStopRequest, a descriptor that becomes readable once a stop is asked, for a wait without
// a time limit, which a stop that comes just before it must end all the same; -1 where there is none.
std::intptr_t StopWaitable();

}  // namespace cli
