// The diagnostics page address and the map link, built from whatever the unit says: its serial number
// (any characters), firmware version, status flags and navigation messages, and any text in the
// frequency box. Each address keeps its fixed keys in their order, every value stays inside its pair,
// and the map link carries two plain numbers.
//   input: version number (U2), flags (bit 0: decimal comma), status flags (U1), serial length n (U1)
//          and n characters of 3 bytes each, typed text length m (U1) and m bytes, then navigation
//          messages to the end: class-1 id (U1), payload length (U2), payload
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/firmware.h"
#include "sim/simulated_receiver.h"
#include "build_config.h"
#include "fuzz_input.h"
#include "handlers/nav_messages.h"
#include "window_on_bus.h"

namespace {

constexpr std::size_t InputReportLength = 65;

bool IsUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// A query value: unreserved characters and %HH escapes only.
bool IsEncodedValue(std::string_view value)
{
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (IsUnreserved(value[i]))
            continue;
        if (value[i] != '%' || i + 2 >= value.size() || !IsUpperHexDigit(value[i + 1]) ||
            !IsUpperHexDigit(value[i + 2]))
            return false;
        i += 2;
    }
    return true;
}

// "-", digits, optionally "." and digits: a coordinate as the map service takes it.
bool IsPlainNumber(std::string_view text)
{
    std::size_t i = text.starts_with('-') ? 1 : 0;
    const std::size_t digitsStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == digitsStart)
        return false;
    if (i == text.size())
        return true;
    if (text[i] != '.' || ++i == text.size())
        return false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i == text.size();
}

void checkDiagnosticsUrl(const std::string& url, bool receiverSettings)
{
    const std::string start = std::string(config::SupportSiteBase) + "/diagnostics/5528/diag.php?v=" +
                              config::ProgramVersion;
    fuzz::check(url.starts_with(start));
    std::vector<std::string> keys{"sn", "lat", "lon", "alt", "fw", "sat", "cno", "fout", "flags", "tcxo", "fll",
                                  "power", "os"};
    if (receiverSettings)
        keys.insert(keys.end(), {"gnss", "dynmodel", "Iant"});
    std::string_view rest = std::string_view(url).substr(start.size());
    for (const std::string& key : keys) {
        fuzz::check(rest.starts_with("&" + key + "="));
        rest.remove_prefix(key.size() + 2);
        const std::string_view value = rest.substr(0, rest.find('&'));
        fuzz::check(IsEncodedValue(value));
        rest.remove_prefix(value.size());
    }
    fuzz::check(rest.empty());
}

void checkMapUrl(const std::string& url)
{
    const std::string start = std::string(config::MapSearchBase) + "/maps/search/?api=1&query=";
    fuzz::check(url.starts_with(start));
    const std::string_view point = std::string_view(url).substr(start.size());
    const std::size_t comma = point.find(',');
    fuzz::check(comma != std::string_view::npos);
    fuzz::check(IsPlainNumber(point.substr(0, comma)) && IsPlainNumber(point.substr(comma + 1)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const std::uint16_t version = input.u16();
    const std::uint8_t flags = input.u8();
    const std::uint8_t status = input.u8();
    std::u32string serial(input.u8(), U'\0');
    for (char32_t& c : serial)
        c = static_cast<char32_t>(input.u8() | input.u8() << 8 | input.u8() << 16);
    const std::string typed = input.text(input.u8());

    fuzz::WindowOnBus<> harness(fuzz::FuzzUnit(version, serial), flags & 0x01 ? ',' : '.');
    harness.start();
    window::frmMain& form = harness.form;
    std::vector<std::uint8_t> report(InputReportLength, 0);
    report[1] = status;
    harness.unit.queueInputReport(report);
    form.Timer.expire();
    form.Out1Freq.userEdit(typed);
    while (!input.empty()) {
        const std::uint8_t id = input.u8();
        for (const std::uint8_t byte : sim::UbxFrame(0x01, id, input.bytes(input.u16())))
            handlers::ParseUbxByte(form, byte);
    }

    form.Diagnostics.userClick();
    form.GPSposition.userClick();
    for (const std::string& url : harness.bus.openedUrls()) {
        if (url.starts_with(config::SupportSiteBase))
            checkDiagnosticsUrl(url, protocol::HasReceiverSettings(form.state.Firmware));
        else
            checkMapUrl(url);
    }
    return 0;
}
