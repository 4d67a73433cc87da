/*
 * Runs the byte stream through a form without a screen and reports what the form then holds. feed
 * drives the form's unit session; the UbxMessageHandled callback counts the frame and, if the
 * window acted on it, has writeMessage read captions, state and chart shapes back into a line.
 * pending_ gathers the lines until a block is full, and finish adds the count and empties it.
 */
#include "tools/ubxdump/stream_dump.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "handlers/nav_messages.h"
#include "tools/ubxdump/json_line.h"

namespace ubxdump {

namespace {

// Lines go to the stream in blocks of about this size rather than one write each.
constexpr std::size_t OutputBlockSize = 64 * 1024;

std::string_view withoutLeadingSpace(std::string_view caption)
{
    // Drops a single space at most; a second one stays in the text.
    return caption.starts_with(' ') ? caption.substr(1) : caption;
}

std::array<char, 8> hexColour(ui::Color c)
{
    // Room for '#', six hex digits and the terminating null: 255, 128, 0 gives #FF8000.
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "#%02X%02X%02X", unsigned{c.r}, unsigned{c.g}, unsigned{c.b});
    return text;
}

}  // namespace

StreamDump::StreamDump(std::ostream& out) : out_(out), window_(os_)
{
    pending_.reserve(OutputBlockSize + 4096);
    // The count includes frames the window did not act on. The line is written inside the
    // callback, since a later message may change the captions and heights it reads.
    window_.form.UbxMessageHandled = [this](window::frmMain&, const gnss::UbxFrame& frame, bool actedOn) {
        ++frames_;
        if (actedOn)
            writeMessage(frame.msgId);
    };
}

void StreamDump::feed(std::span<const std::uint8_t> bytes)
{
    // What ParseUbxByte does byte by byte, for the whole chunk at once.
    handlers::WindowStream sink(window_.form);
    window_.form.unit.feed(bytes, sink);
}

void StreamDump::finish()
{
    // Call once, after the last feed: a further call would write a second count line. A stream
    // without frames still gives {"frames":0}.
    JsonLine(pending_).begin("frames").integer(static_cast<std::int64_t>(frames_)).end();
    writePending();
}

void StreamDump::writePending()
{
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();  // keeps its capacity
}

void StreamDump::writeMessage(std::uint8_t msgId)
{
    const window::frmMain& f = window_.form;
    const window::AppState& s = f.state;
    JsonLine line(pending_);
    switch (msgId) {
    case gnss::NavPvtId:
        line.begin("msg").string("NAV-PVT");
        line.key("utc").string(withoutLeadingSpace(f.UTC.Caption()));
        line.key("position").string(withoutLeadingSpace(f.GPSposition.Caption()));
        break;
    case gnss::NavClockId:
        line.begin("msg").string("NAV-CLOCK").key("clockDrift").integer(s.ClockDrift);
        break;
    case gnss::NavSatId:
        line.begin("msg").string("NAV-SAT");
        line.key("satellitesUsed").integer(s.SatellitesUsed).key("averageCno").integer(s.AverageCno);
        line.key("bars").beginArray();
        // Bars run from Sat(0) to Sat(SatellitesUsed - 1); with none used the array is [].
        for (int i = 0; i < s.SatellitesUsed; ++i)
            line.element(i == 0).number(f.Sat(i).Height());
        line.endArray();
        // Rounded to whole twips by the chart.
        line.key("averageHeight").integer(static_cast<std::int64_t>(f.Sat_average.Height()));
        line.key("averageColor").string(hexColour(f.Sat_average.FillColor()).data());  // lives to the ;
        break;
    default:
        // Nothing has been appended yet, as begin is called inside the cases, so leaving here
        // keeps pending_ free of a partial line.
        return;
    }
    line.end();
    if (pending_.size() >= OutputBlockSize)
        writePending();
}

}  // namespace ubxdump
