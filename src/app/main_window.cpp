#include "app/main_window.h"

#include "app/lifecycle.h"
#include "diagnostics/diagnostics_report.h"
#include "diagnostics/map_link.h"
#include "gnss/computer_clock.h"
#include "protocol/factory_reset.h"
#include "protocol/frequency.h"
#include "protocol/gnss_selection.h"
#include "protocol/options.h"

namespace app {

MainWindow::MainWindow(platform::Platform& os) : window::frmMain(os)
{
    Load = [this] { Form_Load(*this); };
    Unload = [this] { Form_Unload(*this); };
    Timer.Tick = [this] { Timer_Timer(*this); };
    SerNo.Click = [this] { SerNo_Click(*this); };
    OUT1EN.Click = [this] { protocol::OUT1EN_Click(*this); };
    FindFreq.Click = [this] { protocol::FindFreq_Click(*this); };
    Out1Freq.KeyPress = [this](int keyAscii) { protocol::Out1Freq_KeyPress(*this, keyAscii); };
    GNSS_GPS.Click = [this] { protocol::GNSS_GPS_Click(*this); };
    GNSS_SBAS.Click = [this] { protocol::GNSS_SBAS_Click(*this); };
    GNSS_Galileo.Click = [this] { protocol::GNSS_Galileo_Click(*this); };
    GNSS_BeiDou.Click = [this] { protocol::GNSS_BeiDou_Click(*this); };
    GNSS_GLONASS.Click = [this] { protocol::GNSS_GLONASS_Click(*this); };
    dynmodel.Click = [this] { protocol::dynmodel_Click(*this); };
    FLL.Click = [this] { protocol::FLL_Click(*this); };
    Out_power.Click = [this] { protocol::Out_power_Click(*this); };
    Factory.Click = [this] { protocol::Factory_Click(*this); };
    UTC.Click = [this] { gnss::ArmClockSetting(*this, UTC); };
    Label13.Click = [this] { gnss::ArmClockSetting(*this, Label13); };
    Diagnostics.Click = [this] { diagnostics::OpenDiagnostics(*this); };
    GPSposition.Click = [this] { diagnostics::OpenMapLink(*this); };
    Label12.Click = [this] { diagnostics::OpenMapLink(*this); };
}

}  // namespace app
