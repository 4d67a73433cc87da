#include "hid/unit_finder.h"

#include "app/main_window.h"

namespace hid {

void Scan_USB_devices(app::frmMain&) {}

bool FindTheHid(app::frmMain&) { return false; }

void ReadDeviceCapabilities(app::frmMain&) {}

}  // namespace hid
