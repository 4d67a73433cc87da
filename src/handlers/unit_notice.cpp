#include "handlers/unit_notice.h"

#include "window/main_window.h"

namespace handlers {

void ShowUnitNotice(window::frmMain& form)
{
    const window::AppState& s = form.state;
    if (form.unit.isOpen()) {
        form.UnitNotice.Visible(false);
        return;
    }
    // A unit the user can make usable goes first.
    if (s.UnitsDenied > 0)
        form.UnitNotice.Caption(UnitDeniedNotice);
    else if (!s.RefusedUnitPaths.empty())
        form.UnitNotice.Caption(UnitRefusedNotice);
    else
        form.UnitNotice.Caption(NoUnitNotice);
    form.UnitNotice.Visible(true);
}

}  // namespace handlers
