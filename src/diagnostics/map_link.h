// The receiver's last position in the map service.
#pragma once

namespace app {
class frmMain;
}

namespace diagnostics {

void OpenMapLink(app::frmMain& form);

}  // namespace diagnostics
