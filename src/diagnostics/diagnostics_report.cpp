#include "diagnostics/diagnostics_report.h"

#include "app/main_window.h"

namespace diagnostics {

void OpenDiagnostics(app::frmMain&) {}

}  // namespace diagnostics
