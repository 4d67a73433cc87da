/*
 * Binds clicks on the form's controls to the two page openers; the handlers hold the form by
 * reference.
 */
#include "diagnostics/wiring.h"

#include "diagnostics/diagnostics_report.h"
#include "diagnostics/map_link.h"

namespace diagnostics {

void WireEvents(window::frmMain& form)
{
    form.Diagnostics.Click = [&form] { OpenDiagnostics(form); };
    form.GPSposition.Click = [&form] { OpenMapLink(form); };
    form.Label12.Click = [&form] { OpenMapLink(form); };
}

}  // namespace diagnostics
