#include "tools/ubxdump/stream_dump.h"

#include <charconv>
#include <cstdio>

#include "handlers/nav_messages.h"

namespace ubxdump {

namespace {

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

std::string shortestFloat(float value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace

std::string JsonString(const std::string& text)
{
    std::string json = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned{byte});
            json += escape;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

std::string JsonFloat(float value)
{
    std::string text = shortestFloat(value);
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text;
}

StreamDump::StreamDump(std::ostream& out) : out_(out), window_(os_)
{
    window_.form.UbxMessageHandled = [this](window::frmMain&, const gnss::UbxFrame& frame, bool actedOn) {
        ++frames_;
        if (actedOn)
            writeMessage(frame.msgId);
    };
}

void StreamDump::feed(std::span<const std::uint8_t> bytes)
{
    for (const std::uint8_t byte : bytes)
        handlers::ParseUbxByte(window_.form, byte);
}

void StreamDump::finish()
{
    out_ << "{\"frames\":" << frames_ << "}\n";
}

void StreamDump::writeMessage(std::uint8_t msgId)
{
    const window::frmMain& f = window_.form;
    const window::AppState& s = f.state;
    switch (msgId) {
    case gnss::NavPvtId:
        out_ << "{\"msg\":\"NAV-PVT\",\"utc\":" << JsonString(withoutLeadingSpace(f.UTC.Caption()))
             << ",\"position\":" << JsonString(withoutLeadingSpace(f.GPSposition.Caption())) << "}\n";
        return;
    case gnss::NavClockId:
        out_ << "{\"msg\":\"NAV-CLOCK\",\"clockDrift\":" << s.ClockDrift << "}\n";
        return;
    case gnss::NavSatId: {
        out_ << "{\"msg\":\"NAV-SAT\",\"satellitesUsed\":" << s.SatellitesUsed << ",\"averageCno\":" << s.AverageCno
             << ",\"bars\":[";
        for (int i = 0; i < s.SatellitesUsed; ++i)
            out_ << (i ? "," : "") << JsonFloat(f.Sat(i).Height());
        out_ << "],\"averageHeight\":" << shortestFloat(f.Sat_average.Height())
             << ",\"averageColor\":" << JsonString(hexColour(f.Sat_average.FillColor())) << "}\n";
        return;
    }
    default:
        return;
    }
}

}  // namespace ubxdump
