#include "handlers/device_info.h"

#include <initializer_list>
#include <string>

#include "build_config.h"
#include "handlers/dynamic_model_list.h"
#include "handlers/satellite_chart.h"
#include "handlers/send_conditions.h"
#include "handlers/unit_list.h"
#include "protocol/configuration_report.h"
#include "protocol/constellations.h"
#include "protocol/dynamic_model.h"
#include "text/number_text.h"
#include "window/control_state.h"
#include "window/main_window.h"

namespace handlers {

namespace {

// The firmware comes from the attributes the unit was opened with, not from a string: an unreadable
// manufacturer string must not leave the previous unit's version deciding what this unit is sent.
void ReadIdentity(frmMain& form)
{
    const unit::UnitIdentity identity = form.unit.readIdentity();
    if (identity.manufacturer) {
        form.lblManuf.Caption(window::ValueCaption(unit::UnitStringText(*identity.manufacturer)));
        form.lblManuf.Enabled(true);
    }
    form.state.Firmware = form.unit.firmware();
    form.lblVersion.Caption(window::ValueCaption(protocol::FirmwareText(form.state.Firmware)));
    if (identity.product) {
        form.lblProduct.Caption(window::ValueCaption(unit::UnitStringText(*identity.product)));
        form.lblProduct.Enabled(true);
    }
}

void ShowRefusal(frmMain& form)
{
    ui::MessageBoxRequest request;
    request.title = "Unsupported Hardware";
    request.text = std::string("Download new software from\r\n") + config::SupportSiteBase + "/\r\n" +
                   "to use with KSQ-5528 firmware " + protocol::FirmwareText(form.state.Firmware);
    form.runtime().MsgBox(request);
}

// Output state and frequency text are set before the focus moves, since OUT1EN's Click handler decides
// whether the frequency box is enabled.
void ApplyOutput(frmMain& form, bool enabled, const std::string& frequencyText)
{
    form.OUT1EN.Value(enabled ? 1 : 0);
    form.Out1Freq.Text(frequencyText);
    if (form.Out1Freq.Enabled()) {
        form.Out1Freq.SetFocus();
        form.Out1Freq.SelStart(99);  // past the end of any text the box holds
    }
}

void ApplyReceiverSettings(frmMain& form, const protocol::Configuration& c)
{
    const std::uint8_t mask = c.gnssMask.value_or(0);
    form.GNSS_GPS.Value((mask & protocol::GnssMaskGps) != 0 ? 1 : 0);
    form.GNSS_SBAS.Value((mask & protocol::GnssMaskSbas) != 0 ? 1 : 0);
    form.GNSS_Galileo.Value((mask & protocol::GnssMaskGalileo) != 0 ? 1 : 0);
    form.GNSS_BeiDou.Value((mask & protocol::GnssMaskBeiDou) != 0 ? 1 : 0);
    form.GNSS_GLONASS.Value((mask & protocol::GnssMaskGlonass) != 0 ? 1 : 0);

    FillDynamicModelList(form);
    const std::uint8_t model = c.dynamicModel.value_or(0);
    form.dynmodel.ListIndex(protocol::ListIndexFor(model));

    window::AppState& state = form.state;
    state.GnssMask = mask;
    state.DynamicModelCode = model;
    state.AntennaCurrent = c.antennaCurrent.value_or(0);
}

void ApplyConfiguration(frmMain& form, const protocol::Configuration& c)
{
    if (c.layout == 0) {
        ApplyOutput(form, c.outputEnabled, std::to_string(c.wholeHertz));
        return;
    }
    // The box is read back under the same regional settings, so it is written with their separator.
    ApplyOutput(form, c.outputEnabled, text::FormatShortest(c.frequencyHz(), form.runtime().DecimalSeparator));
    form.FLL.Value(c.fll.value_or(false) ? 1 : 0);
    if (c.lowPower)
        form.Out_power.Value(*c.lowPower ? 1 : 0);
    if (c.gnssMask)
        ApplyReceiverSettings(form, c);
}

// Neither a refused unit nor a missing one has settings or satellites to show: without this the window
// went on showing the previous unit's under the new serial. The boxes change without Click, so that no
// handler runs and nothing is sent; OUT1EN keeps the ticked start every read-back gives it.
void ForgetPreviousUnit(frmMain& form)
{
    ClearSatelliteBars(form);
    for (ui::CheckBox* box : {&form.FLL, &form.Out_power, &form.GNSS_GPS, &form.GNSS_SBAS, &form.GNSS_Galileo,
                              &form.GNSS_BeiDou, &form.GNSS_GLONASS})
        box->setValueWithoutClick(0);
    form.dynmodel.Clear();
}

}  // namespace

void ReadDeviceInfo(frmMain& form)
{
    window::AppState& state = form.state;
    state.ConfigLoaded = false;
    form.lblManuf.Caption("");
    form.lblProduct.Caption("");
    form.lblVersion.Caption("");
    form.Diagnostics.Enabled(false);
    form.OUT1EN.Value(1);
    form.OUT1EN.Enabled(false);
    form.Out1Freq.Text("");
    form.Out1Freq.Enabled(false);
    form.FindFreq.Enabled(false);
    window::SetControlsEnabled(form, false);
    if (!form.unit.isOpen()) {
        ForgetPreviousUnit(form);
        return;
    }
    // Disabling cleared the serial display along with the lost unit's values; the unit just opened is
    // one of those listed, and the list must stay reachable for the next switch.
    ShowSerialNumbers(form);

    ReadIdentity(form);
    if (protocol::IsUnsupportedFirmware(state.Firmware)) {
        form.observer->firmwareRefused(state.Firmware);
        ForgetPreviousUnit(form);
        ShowRefusal(form);
        return;
    }

    form.Diagnostics.Enabled(true);
    form.OUT1EN.Enabled(true);
    form.Out1Freq.Enabled(true);
    form.FindFreq.Enabled(true);
    // A failed read or an unknown layout applies nothing: the controls keep what they hold.
    protocol::Configuration configuration;
    if (form.unit.readConfiguration(configuration) == unit::UnitError::None) {
        ApplyConfiguration(form, configuration);
        form.observer->configurationRead(configuration);
    }
    // Only now may the settings handlers send: the read-back above ran them without sending.
    state.ConfigLoaded = true;

    SetNavigationMessageRates(form, 1);

    ClearSatelliteBars(form);
    window::SetControlsEnabled(form, true);
}

}  // namespace handlers
