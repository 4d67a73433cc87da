/*
 * Routes the UBX frame held in the window's state to the action for its message. HandleUbxMessage
 * picks a decoder by class and id, and the decoded record then drives the clock, captions, drift
 * or chart. Afterwards the UbxMessageHandled hook, if set, learns whether the message was acted
 * on.
 */
#include "gnss/nav_messages.h"

#include <algorithm>
#include <cstdio>

#include "window/main_window.h"
#include "gnss/computer_clock.h"
#include "gnss/satellite_chart.h"
#include "ui/number_text.h"

namespace gnss {

namespace {

// Returns a view into the state's buffer, not a copy. A negative length becomes 0, since casting
// it straight to size_t would give a huge span.
Payload currentPayload(const window::AppState& s)
{
    const auto length = static_cast<std::size_t>(std::max<std::int16_t>(s.UbxPayloadLength, 0));
    return Payload(s.UbxPayload.data(), length);
}

// Works on a decoded copy, so a frame parsed during DoEvents cannot change the values in use here.
void actOnNavPvt(window::frmMain& form, const NavPvt& pvt)
{
    auto& s = form.state;
    if (s.SetClockArmed && pvt.utcValid())
        SetClockFromPvt(form, pvt);
    // Scales the wire integers: lat 473977420 becomes 47.397742 degrees, hMSL 408000 becomes 408
    // m.
    s.Latitude = static_cast<double>(pvt.lat) * 1e-7;
    s.Longitude = static_cast<double>(pvt.lon) * 1e-7;
    s.AltitudeMetres = static_cast<double>(pvt.hMSL) * 0.001;
    form.GPSposition.Caption(
        PositionText(s.Latitude, s.Longitude, s.AltitudeMetres, form.runtime().DecimalSeparator));
    form.runtime().DoEvents();
    s.PositionValid = true;
    if (pvt.utcValid()) {
        form.UTC.Caption(UtcText(pvt));
        form.runtime().DoEvents();
    } else {
        form.UTC.Caption(" Unknown");
    }
}

bool actOnNavMessage(window::frmMain& form)
{
    const auto& s = form.state;
    if (s.UbxClass != UbxClassNav)
        return false;
    const Payload payload = currentPayload(s);
    switch (s.UbxId) {
    case NavPvtId:
        if (const auto pvt = DecodeNavPvt(payload)) {
            actOnNavPvt(form, *pvt);
            return true;
        }
        return false;
    case NavClockId:
        if (const auto clock = DecodeNavClock(payload)) {
            form.state.ClockDrift = clock->clkD;
            return true;
        }
        return false;
    case NavSatId:
        if (const auto sat = DecodeNavSat(payload)) {
            UpdateSatelliteChart(form, *sat);
            return true;
        }
        return false;
    default:
        return false;
    }
}

}  // namespace

// The hook also runs, with false, for other classes, unhandled ids and payloads the decoder
// refuses.
void HandleUbxMessage(window::frmMain& form)
{
    const bool actedOn = actOnNavMessage(form);
    if (form.UbxMessageHandled)
        form.UbxMessageHandled(form, actedOn);
}

std::string PositionText(double latitude, double longitude, double altitudeMetres, char decimalSeparator)
{
    std::string text = " ";
    text += ui::FormatFixed(latitude, 6, decimalSeparator);
    text += ", ";
    text += ui::FormatFixed(longitude, 6, decimalSeparator);
    text += ", ";
    text += ui::FormatFixed(altitudeMetres, 0, decimalSeparator);
    return text;
}

std::string UtcText(const NavPvt& pvt)
{
    // Even with every field at its maximum the text takes 26 characters, so 48 bytes cannot
    // truncate it.
    char text[48];
    std::snprintf(text, sizeof text, " %u.%02u.%02u %02u:%02u:%02u", unsigned{pvt.year}, unsigned{pvt.month},
                  unsigned{pvt.day}, unsigned{pvt.hour}, unsigned{pvt.min}, unsigned{pvt.sec});
    return text;
}

}  // namespace gnss
