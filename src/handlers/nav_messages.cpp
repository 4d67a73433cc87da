/*
 * Turns the unit's stream into captions, chart and state. Bytes go into the unit's parser together
 * with a sink, and the sink's methods receive what was decoded. Status, position, clock and
 * satellite data go to the observer first and only then into form.state and the controls. The
 * captions are put together in fixed buffers on the stack.
 */
#include "handlers/nav_messages.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "handlers/computer_clock.h"
#include "handlers/satellite_chart.h"
#include "protocol/input_report.h"
#include "text/number_text.h"
#include "window/main_window.h"

namespace handlers {

namespace {

// A caption built on the stack: a stream of messages allocates nothing for its captions.
class CaptionText {
public:
    // Appends what still fits and drops the rest, so size_ never passes the array's 96 characters:
    // with 90 held, a part of 10 adds 6.
    CaptionText& operator+=(std::string_view part)
    {
        const std::size_t count = std::min(part.size(), text_.size() - size_);
        part.copy(text_.data() + size_, count);
        size_ += count;
        return *this;
    }
    // The view points into this object and has no terminating zero, so it must not outlive the
    // object it came from.
    operator std::string_view() const { return {text_.data(), size_}; }

private:
    std::array<char, 96> text_;
    std::size_t size_ = 0;
};

// " " + latitude + ", " + longitude + ", " + height: six decimals, whole metres.
CaptionText PositionText(double latitude, double longitude, double altitudeMetres, char decimalSeparator)
{
    CaptionText text;
    text += " ";
    text += text::FormatFixed(latitude, 6, decimalSeparator);
    text += ", ";
    text += text::FormatFixed(longitude, 6, decimalSeparator);
    text += ", ";
    text += text::FormatFixed(altitudeMetres, 0, decimalSeparator);
    return text;
}

// " 2000.04.02 09:05:07".
CaptionText UtcText(const gnss::NavPvt& pvt)
{
    char digits[48];
    const int length = std::snprintf(digits, sizeof digits, " %u.%02u.%02u %02u:%02u:%02u", unsigned{pvt.year},
                                     unsigned{pvt.month}, unsigned{pvt.day}, unsigned{pvt.hour}, unsigned{pvt.min},
                                     unsigned{pvt.sec});
    CaptionText text;
    // snprintf returns the length the whole text needs, or a negative number on failure. The clamp
    // keeps the view inside the buffer and turns a failure into an empty caption.
    text += std::string_view(digits, static_cast<std::size_t>(std::clamp(length, 0, int{sizeof digits} - 1)));
    return text;
}

}  // namespace

void WindowStream::status(std::uint8_t flags)
{
    form_.observer->status(flags);
    form_.state.StatusFlags = flags;
    // The antenna is tested first, so a fault there hides whatever the signal flag says.
    if (!protocol::AntennaOk(flags)) {
        form_.Status.Caption(" GPS antenna shorted");
        form_.Status.BackStyle(1);  // opaque: the light-red back colour shows
    } else if (protocol::SignalOk(flags)) {
        form_.Status.Caption(" GPS signal OK");
        form_.Status.BackStyle(0);
    } else {
        form_.Status.Caption(" No GPS signal");
        form_.Status.BackStyle(1);
    }
}

void WindowStream::pvt(const gnss::NavPvt& pvt)
{
    form_.observer->pvt(pvt);
    auto& s = form_.state;
    // Done before the captions, because the yields below would make the time older by the time it
    // is set.
    if (s.SetClockArmed && pvt.utcValid())
        SetClockFromPvt(form_, pvt);
    // lat and lon count 1e-7 degrees and hMSL millimetres: 473977420 becomes 47.397742 degrees,
    // and 408000 becomes 408 m.
    s.Latitude = static_cast<double>(pvt.lat) * 1e-7;
    s.Longitude = static_cast<double>(pvt.lon) * 1e-7;
    s.AltitudeMetres = static_cast<double>(pvt.hMSL) * 0.001;
    form_.GPSposition.Caption(PositionText(s.Latitude, s.Longitude, s.AltitudeMetres, form_.runtime().DecimalSeparator));
    // All three position values are stored before this yield, so a handler that runs inside it
    // does not see a mix of old and new.
    form_.runtime().DoEvents();
    s.PositionValid = true;
    if (pvt.utcValid()) {
        form_.UTC.Caption(UtcText(pvt));
        form_.runtime().DoEvents();
    } else {
        form_.UTC.Caption(" Unknown");
    }
}

void WindowStream::clock(const gnss::NavClock& clock)
{
    form_.observer->clock(clock);
    form_.state.ClockDrift = clock.clkD;
}

void WindowStream::sat(const gnss::NavSat& sat)
{
    form_.observer->sat(sat);
    UpdateSatelliteChart(form_, sat);
}

void WindowStream::frame(const gnss::UbxFrame& frame, bool navigation)
{
    if (form_.UbxMessageHandled)
        form_.UbxMessageHandled(form_, frame, navigation);
}

void ParseUbxByte(frmMain& form, std::uint8_t byte)
{
    // The sink holds nothing but a reference to the form, so a new one for each byte loses
    // nothing: a half-received message has to be kept by the unit.
    WindowStream sink(form);
    form.unit.feed({&byte, 1}, sink);
}

}  // namespace handlers
