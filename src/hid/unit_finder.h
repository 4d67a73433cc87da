// Finding, listing and opening units on the HID bus.
#pragma once

namespace window {
class frmMain;
}

namespace hid {

// Lists every attached unit by serial number in SerNo and selects one; no handle stays open. A unit
// whose report lengths the window cannot use (no descriptor the system could parse, no input report, or
// one longer than a read) is neither listed nor opened: its interface is refused once and passed over
// untouched until it is unplugged.
void Scan_USB_devices(window::frmMain& form);
// The list when several units are listed, the label with the serial number when there is one; with none
// the display stays as it was.
void ShowSerialNumbers(window::frmMain& form);
// Opens the unit picked in SerNo, with its report lengths in Capabilities: the first unit whose whole
// serial number is the one listed at ListIndex, or among units listed with the same serial number the
// one in the same place; true when it was found and opened.
bool FindTheHid(window::frmMain& form);

}  // namespace hid
