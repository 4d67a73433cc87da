// The settings' event procedures on frmMain's controls, as the program wires them (the start-up, tick
// and unit switch are the app's, the diagnostics page and map link the diagnostics'). Tests of the
// handlers wire a bare frmMain with this and nothing above it.
#pragma once

#include "window/main_window.h"

namespace handlers {

void WireEvents(window::frmMain& form);

}  // namespace handlers
