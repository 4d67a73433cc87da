/*
 * Binds the settings controls' click and key events to their handlers, each through a lambda that
 * holds the form by reference. The form therefore has to stay at one address for as long as its
 * controls can fire.
 */
#include "handlers/wiring.h"

#include "handlers/computer_clock.h"
#include "handlers/factory_reset.h"
#include "handlers/frequency.h"
#include "handlers/gnss_selection.h"
#include "handlers/options.h"

namespace handlers {

void WireEvents(window::frmMain& form)
{
    form.OUT1EN.Click = [&form] { OUT1EN_Click(form); };
    form.FindFreq.Click = [&form] { FindFreq_Click(form); };
    form.Out1Freq.KeyPress = [&form](int keyAscii) { Out1Freq_KeyPress(form, keyAscii); };
    form.GNSS_GPS.Click = [&form] { GNSS_GPS_Click(form); };
    form.GNSS_SBAS.Click = [&form] { GNSS_SBAS_Click(form); };
    form.GNSS_Galileo.Click = [&form] { GNSS_Galileo_Click(form); };
    form.GNSS_BeiDou.Click = [&form] { GNSS_BeiDou_Click(form); };
    form.GNSS_GLONASS.Click = [&form] { GNSS_GLONASS_Click(form); };
    form.dynmodel.Click = [&form] { dynmodel_Click(form); };
    form.FLL.Click = [&form] { FLL_Click(form); };
    form.Out_power.Click = [&form] { Out_power_Click(form); };
    form.Factory.Click = [&form] { Factory_Click(form); };
    // UTC and Label13 share one handler; the second argument tells it which of the two was
    // clicked.
    form.UTC.Click = [&form] { ArmClockSetting(form, form.UTC); };
    form.Label13.Click = [&form] { ArmClockSetting(form, form.Label13); };
}

}  // namespace handlers
