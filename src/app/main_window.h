// The window as the program runs it: frmMain with every event wired to its procedure.
#pragma once

#include "window/main_window.h"

namespace app {

class WindowHistory;

class MainWindow : public window::frmMain {
public:
    explicit MainWindow(platform::Platform& os);

    // The history the program installed (see WindowHistory); nothing without one.
    WindowHistory* history = nullptr;
};

}  // namespace app
