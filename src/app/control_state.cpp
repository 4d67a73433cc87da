/*
 * Defines SetControlsEnabled with an empty body, so calling it changes nothing.
 */
#include "app/control_state.h"

#include "app/main_window.h"

namespace app {

void SetControlsEnabled(frmMain&, bool) {}

}  // namespace app
