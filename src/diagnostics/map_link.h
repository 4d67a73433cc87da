// The receiver's last position in the map service.
#pragma once

namespace window {
class frmMain;
}

namespace diagnostics {

void OpenMapLink(window::frmMain& form);

}  // namespace diagnostics
