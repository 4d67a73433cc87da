// Input reports of any length through the window's poll tick: the unit declares any input report length
// (report-ID byte included), sends reports of any size with any bytes, so each read returns any number
// of bytes, whole reports or not, and some reads fail.
//   input: declared input report length (U2), flags (bit 0: decimal comma, bit 1: clock setting armed),
//          then records: a length n (U2) and n report bytes; n = 0xFFFF is a tick, 0xFFFE makes the
//          next read fail. A tick follows the last record.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "window_on_bus.h"

namespace {

constexpr std::uint16_t TickRecord = 0xFFFF;
constexpr std::uint16_t FailedReadRecord = 0xFFFE;
constexpr int MaxTicks = 64;

void checkWindow(const fuzz::WindowOnBus<>& harness)
{
    const window::AppState& s = harness.form.state;
    fuzz::check(s.SatellitesUsed >= 0 && s.SatellitesUsed <= 32);
    // Both handles while a unit is open, none once it is closed.
    fuzz::check(harness.bus.openHandles() == (harness.form.unit.isOpen() ? 2 : 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    sim::UnitDescription description = fuzz::FuzzUnit(0x0107);
    description.inputReportLength = input.u16();
    const std::uint8_t flags = input.u8();

    fuzz::WindowOnBus<> harness(description, flags & 0x01 ? ',' : '.');
    harness.start();
    harness.form.state.SetClockArmed = (flags & 0x02) != 0;
    checkWindow(harness);

    int ticks = 0;
    const auto tick = [&] {
        harness.form.Timer.expire();
        checkWindow(harness);
        ++ticks;
    };
    while (!input.empty() && ticks < MaxTicks) {
        const std::uint16_t record = input.u16();
        if (record == TickRecord)
            tick();
        else if (record == FailedReadRecord)
            harness.bus.failNextRead = true;
        else
            harness.unit.queueInputReport(input.bytes(record));
    }
    tick();
    return 0;
}
