// frmMain with the handlers' events wired as the program wires them, and nothing above the handlers:
// no start-up, tick or unit switch.
#pragma once

#include "handlers/wiring.h"
#include "window/main_window.h"

namespace handlers_test {

class WiredWindow : public window::frmMain {
public:
    explicit WiredWindow(platform::Platform& os) : window::frmMain(os) { handlers::WireEvents(*this); }
};

}  // namespace handlers_test
