/*
 * Decides when the window may send, and performs the sends that several handlers share.
 * CanSendCommand demands an open unit and a loaded configuration, and a finished scan only where
 * the caller asks for it. Both senders here pass false, so they also work before the scan has
 * finished. Neither tells its caller whether the send took place.
 */
#include "handlers/send_conditions.h"

#include <utility>

#include "protocol/command_reports.h"
#include "protocol/constellations.h"
#include "window/main_window.h"

namespace handlers {

bool CanSendCommand(const frmMain& form, bool requireScanFinished)
{
    const window::AppState& state = form.state;
    return form.unit.isOpen() && state.ConfigLoaded && (state.ScanFinished || !requireScanFinished);
}

void SetNavigationMessageRates(frmMain& form, std::uint8_t rate)
{
    if (CanSendCommand(form, false))
        (void)form.unit.setNavigationMessageRates(rate);
}

void SendGnssSelection(frmMain& form)
{
    if (!CanSendCommand(form, false))
        return;
    std::uint8_t mask = 0;
    const std::pair<const ui::CheckBox*, std::uint8_t> boxes[] = {
        {&form.GNSS_GPS, protocol::GnssMaskGps},         {&form.GNSS_SBAS, protocol::GnssMaskSbas},
        {&form.GNSS_Galileo, protocol::GnssMaskGalileo}, {&form.GNSS_BeiDou, protocol::GnssMaskBeiDou},
        {&form.GNSS_GLONASS, protocol::GnssMaskGlonass},
    };
    // One bit is set per ticked box; with none ticked the mask stays 0 and is still recorded and
    // sent.
    for (const auto& [box, bit] : boxes)
        if (box->Value() != 0)
            mask |= bit;
    form.state.GnssMask = mask;
    // The window's own path: also on firmware before 1.07 (units of major 0 keep the boxes usable).
    if (form.unit.send(protocol::GnssMaskCommand(mask, form.unit.featureLength())) == unit::UnitError::None)
        form.observer->settingSent({.constellations = mask});
}

}  // namespace handlers
