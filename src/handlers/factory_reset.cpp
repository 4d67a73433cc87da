#include "handlers/factory_reset.h"

#include <cstdint>
#include <string>

#include "handlers/frequency.h"
#include "handlers/options.h"
#include "handlers/send_conditions.h"
#include "protocol/dynamic_model.h"
#include "window/main_window.h"

namespace handlers {

namespace {

constexpr std::uint32_t DefaultFrequencyHz = 10000000;
// The pause between some of the commands; the thread blocks meanwhile.
constexpr std::uint32_t PauseMs = 10;
// Past the end of any text the box can hold: the caret stands after the last character.
constexpr int CaretAtEnd = 99;


}  // namespace

// There is no reset command: the controls are set to their defaults and their handlers send them. The
// direct handler calls send each default even where the control already showed it. The order of the
// sends follows the controls, so the window keeps this path rather than the session's factoryReset.
void Factory_Click(frmMain& form)
{
    form.observer->factoryReset();
    form.OUT1EN.Value(1);
    form.Out1Freq.Text(std::to_string(DefaultFrequencyHz));
    FindFreq_Click(form);

    if (protocol::HasOutputOptions(form.state.Firmware)) {
        form.FLL.Value(0);
        form.os.Sleep(PauseMs);
        FLL_Click(form);
        form.os.Sleep(PauseMs);
        form.Out_power.Value(0);
        Out_power_Click(form);
    }

    if (form.Out1Freq.Enabled()) {
        form.Out1Freq.SetFocus();
        form.Out1Freq.SelStart(CaretAtEnd);
    }

    if (protocol::HasReceiverSettings(form.state.Firmware)) {
        // In this order: each change runs the interlock rules with the boxes as they stand.
        form.GNSS_GPS.Value(1);
        form.GNSS_SBAS.Value(1);
        form.GNSS_Galileo.Value(1);
        form.GNSS_BeiDou.Value(0);
        form.GNSS_GLONASS.Value(1);
        form.dynmodel.ListIndex(protocol::ListIndexStationary);
        SendGnssSelection(form);
        form.os.Sleep(PauseMs);
        dynmodel_Click(form);
    }
}

}  // namespace handlers
