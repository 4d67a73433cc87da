// The diagnostics page and the map link on frmMain's controls, as the program wires them.
#pragma once

#include "window/main_window.h"

namespace diagnostics {

void WireEvents(window::frmMain& form);

}  // namespace diagnostics
