// The diagnostics page: the unit's state in the address, then the unit blinks its front light.
#pragma once

#include <string>

namespace app {
class frmMain;
}

namespace diagnostics {

void OpenDiagnostics(app::frmMain& form);

}  // namespace diagnostics
