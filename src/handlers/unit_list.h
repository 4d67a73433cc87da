// Listing and opening units for the window: the serial list, its display, and the open of the unit
// picked.
#pragma once

namespace window {
class frmMain;
}

namespace handlers {

using window::frmMain;

// Lists every attached unit by serial number in SerNo and selects the last; no handle stays open. A unit
// whose report lengths the window cannot use is neither listed nor opened: its interface is refused once
// and passed over untouched until it is unplugged.
void Scan_USB_devices(frmMain& form);
// The list when several units are listed, the label with the serial number when there is one; with none
// the display stays as it was.
void ShowSerialNumbers(frmMain& form);
// Opens the unit picked in SerNo: the unit whose whole serial number is the one listed at ListIndex, or
// among units listed with the same serial number the one in the same place; true when it was opened.
bool FindTheHid(frmMain& form);

}  // namespace handlers
