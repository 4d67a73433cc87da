// Arbitrary receiver bytes through the window's UBX parser and message handling, on a fresh headless
// window per input. The first byte picks the user's settings (decimal comma, clock armed); the rest is
// the stream. Besides the sanitizers, the chart's own limits are checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "handlers/nav_messages.h"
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
        handlers::ParseUbxByte(form, data[i]);
        const window::AppState& s = form.state;
        check(s.SatellitesUsed >= 0 && s.SatellitesUsed <= 32);
    }
    return 0;
}
