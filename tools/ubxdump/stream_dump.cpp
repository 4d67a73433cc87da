#include "tools/ubxdump/stream_dump.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "handlers/nav_messages.h"

namespace ubxdump {

namespace {

// Fields in the order written; twips as float, printed as the shortest text that reads back as the same
// float, whole numbers with ".0".
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t,
                                  float>;

// Lines go to the stream in blocks of about this size rather than one write each.
constexpr std::size_t OutputBlockSize = 64 * 1024;

std::string withoutLeadingSpace(const std::string& caption)
{
    return caption.starts_with(' ') ? caption.substr(1) : caption;
}

std::string hexColour(ui::Color c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned{c.r}, unsigned{c.g}, unsigned{c.b});
    return text;
}

}  // namespace

StreamDump::StreamDump(std::ostream& out) : out_(out), window_(os_)
{
    pending_.reserve(OutputBlockSize + 4096);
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
    pending_ += Json{{"frames", frames_}}.dump();
    pending_ += '\n';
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
    Json line;
    switch (msgId) {
    case gnss::NavPvtId:
        line = {{"msg", "NAV-PVT"},
                {"utc", withoutLeadingSpace(f.UTC.Caption())},
                {"position", withoutLeadingSpace(f.GPSposition.Caption())}};
        break;
    case gnss::NavClockId:
        line = {{"msg", "NAV-CLOCK"}, {"clockDrift", s.ClockDrift}};
        break;
    case gnss::NavSatId: {
        Json bars = Json::array();
        for (int i = 0; i < s.SatellitesUsed; ++i)
            bars.push_back(f.Sat(i).Height());
        line = {{"msg", "NAV-SAT"},
                {"satellitesUsed", s.SatellitesUsed},
                {"averageCno", s.AverageCno},
                {"bars", bars},
                // Rounded to whole twips by the chart.
                {"averageHeight", static_cast<std::int64_t>(f.Sat_average.Height())},
                {"averageColor", hexColour(f.Sat_average.FillColor())}};
        break;
    }
    default:
        return;
    }
    pending_ += line.dump();
    pending_ += '\n';
    if (pending_.size() >= OutputBlockSize)
        writePending();
}

}  // namespace ubxdump
