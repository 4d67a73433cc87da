#include "gnss/nav_messages.h"

#include "app/main_window.h"

namespace gnss {

void HandleUbxMessage(app::frmMain&) {}

}  // namespace gnss
