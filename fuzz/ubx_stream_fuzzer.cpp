// Arbitrary receiver bytes through the window's UBX parser and message handling, on a fresh headless
// window per input. The first byte picks the user's settings (decimal comma, clock armed); the rest is
// the stream. Besides the sanitizers, the parser's and the chart's own limits are checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gnss/ubx_parser.h"
#include "tools/ubxdump/headless_window.h"

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    platform::NullPlatform os;
    ubxdump::HeadlessWindow window(os, data[0] & 0x01 ? ',' : '.');
    window::frmMain& form = window.form;
    form.state.SetClockArmed = (data[0] & 0x02) != 0;

    for (std::size_t i = 1; i < size; ++i) {
        gnss::ParseUbxByte(form, data[i]);
        const window::AppState& s = form.state;
        check(s.ParserState >= 0 && s.ParserState <= 8);
        check(s.UbxPayloadLength >= 0 && s.UbxPayloadIndex >= 0);
        if (s.ParserState == static_cast<std::int16_t>(gnss::UbxAwaiting::Payload))
            check(s.UbxPayloadIndex < s.UbxPayloadLength);
        check(s.SatellitesUsed >= 0 && s.SatellitesUsed <= 32);
    }
    return 0;
}
