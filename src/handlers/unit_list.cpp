#include "handlers/unit_list.h"

#include <algorithm>

#include "unit/unit_listing.h"
#include "window/main_window.h"

namespace handlers {

void Scan_USB_devices(frmMain& form)
{
    window::AppState& s = form.state;
    s.ScanFinished = false;
    form.SerNo.Clear();
    form.SerNo.Enabled(false);
    s.PositionValid = false;  // the map link waits for a position from the unit found now
    s.ListedUnits.clear();
    s.UnitsDenied = 0;

    // A unit this user may not open is not offered (picking it could only fail), but counted, so that
    // the window can say why it shows none.
    for (unit::UnitListing& listed : unit::ListUnits(form.os, &s.RefusedUnitPaths)) {
        if (listed.openProblem == unit::OpenProblem::PermissionDenied) {
            ++s.UnitsDenied;
            continue;
        }
        const int index = form.SerNo.ListCount();
        form.SerNo.AddItem(listed.serialText, index);
        s.ListedUnits.push_back(std::move(listed));
        form.SerNo.ListIndex(index);  // its Click is ignored while ScanFinished is false
    }

    ShowSerialNumbers(form);
    s.ScanFinished = true;
}

void ShowSerialNumbers(frmMain& form)
{
    const int count = form.SerNo.ListCount() - 1;  // units listed, minus one
    if (count == 0) {
        form.lblSerialNumber.Caption(window::ValueCaption(form.SerNo.Text()));
        form.lblSerialNumber.Visible(true);
        form.SerNo.Visible(false);
        form.SerNo.Enabled(false);
    } else if (count > 0) {
        form.SerNo.Enabled(true);
        form.SerNo.Visible(true);
        form.lblSerialNumber.Visible(false);
    }
}

bool FindTheHid(frmMain& form)
{
    const int picked = form.SerNo.ListIndex();
    auto& s = form.state;
    if (picked < 0 || static_cast<std::size_t>(picked) >= s.ListedUnits.size()) {
        form.unit.close();
        return false;
    }
    const auto pickedAt = s.ListedUnits.begin() + picked;
    // Units with the same serial number are told apart by their order, the walk's as the list's.
    const auto sameSerialBefore = std::count_if(s.ListedUnits.begin(), pickedAt, [&](const unit::UnitListing& u) {
        return u.serial == pickedAt->serial;
    });
    return form.unit.open(pickedAt->serial, static_cast<std::size_t>(sameSerialBefore), &s.RefusedUnitPaths) ==
           unit::UnitError::None;
}

}  // namespace handlers
