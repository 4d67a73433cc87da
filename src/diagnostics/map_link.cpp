#include "diagnostics/map_link.h"

#include "app/main_window.h"

namespace diagnostics {

void OpenMapLink(app::frmMain&) {}

}  // namespace diagnostics
