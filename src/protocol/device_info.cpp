#include "protocol/device_info.h"

#include "app/main_window.h"

namespace protocol {

void ReadDeviceInfo(app::frmMain&) {}

}  // namespace protocol
