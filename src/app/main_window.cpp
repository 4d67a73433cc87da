/*
 * Wires the main window's events: the handlers and diagnostics bind theirs first, then the
 * lifecycle procedures take load, unload, timer and unit choice.
 */
#include "app/main_window.h"

#include "app/lifecycle.h"
#include "diagnostics/wiring.h"
#include "handlers/wiring.h"

namespace app {

MainWindow::MainWindow(platform::Platform& os) : window::frmMain(os)
{
    handlers::WireEvents(*this);
    diagnostics::WireEvents(*this);
    Load = [this] { Form_Load(*this); };
    Unload = [this] { Form_Unload(*this); };
    Timer.Tick = [this] { Timer_Timer(*this); };
    SerNo.Click = [this] { SerNo_Click(*this); };
}

}  // namespace app
