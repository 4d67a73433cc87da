// Finding, listing and opening units on the HID bus.
#pragma once

namespace window {
class frmMain;
}

namespace hid {

// Lists every attached unit by serial number in SerNo and selects one; no handle stays open.
void Scan_USB_devices(window::frmMain& form);
// The list when several units are listed, the label with the serial number when there is one; with none
// the display stays as it was.
void ShowSerialNumbers(window::frmMain& form);
// Opens the unit whose serial number equals SerNo's text; true when it was found and opened.
bool FindTheHid(window::frmMain& form);
// Reads the open unit's report lengths into Capabilities.
void ReadDeviceCapabilities(window::frmMain& form);

}  // namespace hid
