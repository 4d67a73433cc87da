#include "hid/unit_notice.h"

#include "window/main_window.h"

namespace hid {

void ShowUnitNotice(window::frmMain& form)
{
    const window::AppState& s = form.state;
    if (s.DeviceOpen) {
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

}  // namespace hid
