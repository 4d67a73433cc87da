// The window as the program runs it: frmMain with every event wired to its procedure.
#pragma once

#include "window/main_window.h"

namespace app {

class MainWindow : public window::frmMain {
public:
    explicit MainWindow(platform::Platform& os);
};

}  // namespace app
