// The diagnostics page: the unit's state in the address, then the unit blinks its front light.
#pragma once

#include <string>

namespace window {
class frmMain;
}

namespace diagnostics {

void OpenDiagnostics(window::frmMain& form);

}  // namespace diagnostics
