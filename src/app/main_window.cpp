/*
 * Wires the window's events by storing a lambda in each control's slot, so that a click, key press
 * or timer tick ends in a free function that gets this window as its argument. The constructor
 * only stores the lambdas; their bodies run later, when the events are raised. Start-up,
 * shut-down, the tick and the unit switch go to the lifecycle procedures, the rest to the handlers
 * and diagnostics. The lambdas capture `this`, so the window must stay at its address while events
 * can arrive.
 */
#include "app/main_window.h"

#include "app/lifecycle.h"
#include "diagnostics/diagnostics_report.h"
#include "diagnostics/map_link.h"
#include "handlers/computer_clock.h"
#include "handlers/factory_reset.h"
#include "handlers/frequency.h"
#include "handlers/gnss_selection.h"
#include "handlers/options.h"

namespace app {

MainWindow::MainWindow(platform::Platform& os) : window::frmMain(os)
{
    Load = [this] { Form_Load(*this); };
    Unload = [this] { Form_Unload(*this); };
    Timer.Tick = [this] { Timer_Timer(*this); };
    SerNo.Click = [this] { SerNo_Click(*this); };
    OUT1EN.Click = [this] { handlers::OUT1EN_Click(*this); };
    FindFreq.Click = [this] { handlers::FindFreq_Click(*this); };
    Out1Freq.KeyPress = [this](int keyAscii) { handlers::Out1Freq_KeyPress(*this, keyAscii); };
    GNSS_GPS.Click = [this] { handlers::GNSS_GPS_Click(*this); };
    GNSS_SBAS.Click = [this] { handlers::GNSS_SBAS_Click(*this); };
    GNSS_Galileo.Click = [this] { handlers::GNSS_Galileo_Click(*this); };
    GNSS_BeiDou.Click = [this] { handlers::GNSS_BeiDou_Click(*this); };
    GNSS_GLONASS.Click = [this] { handlers::GNSS_GLONASS_Click(*this); };
    dynmodel.Click = [this] { handlers::dynmodel_Click(*this); };
    FLL.Click = [this] { handlers::FLL_Click(*this); };
    Out_power.Click = [this] { handlers::Out_power_Click(*this); };
    Factory.Click = [this] { handlers::Factory_Click(*this); };
    // UTC and Label13 share one handler, which is passed the control that was clicked.
    UTC.Click = [this] { handlers::ArmClockSetting(*this, UTC); };
    Label13.Click = [this] { handlers::ArmClockSetting(*this, Label13); };
    Diagnostics.Click = [this] { diagnostics::OpenDiagnostics(*this); };
    GPSposition.Click = [this] { diagnostics::OpenMapLink(*this); };
    Label12.Click = [this] { diagnostics::OpenMapLink(*this); };
}

}  // namespace app
