// Input reports as hidraw hands them over, through the Linux platform's reads and the window's poll
// tick: a unit whose descriptor declares any input report length, numbered or not, and whose reads
// return any number of bytes (hidraw cuts a longer report to the size asked), or fail.
//   input: flags (bit 0: numbered reports, bit 1: decimal comma, bit 2: clock setting armed), declared
//          input report length (U2,
//          report-ID byte included), then records: a length n (U2) and the n bytes of one read;
//          n = 0xFFFF is a tick, 0xFFFE fails every later read, as a unit that is gone. A tick follows
//          the last record.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "build_config.h"
#include "fuzz_input.h"
#include "platform/fake_hid_backend.h"
#include "platform/test_clock.h"
#include "platform/linux/linux_platform.h"

namespace {

constexpr std::uint16_t TickRecord = 0xFFFF;
constexpr std::uint16_t GoneRecord = 0xFFFE;
constexpr int MaxTicks = 64;
constexpr const char* UnitPath = "/dev/hidraw0";

// The Linux platform off the machine: the HID bus in memory, a clock that reaches neither a bus nor the
// machine's clock (it records the settings asked), and pauses that take no time.
class LinuxPlatformOffTheMachine : public platform::LinuxPlatform {
public:
    LinuxPlatformOffTheMachine(std::unique_ptr<platform::HidBackend> backend, std::vector<timespec>& clockSettings)
        : LinuxPlatform(nullptr, std::move(backend), platform::fake::RecordingClock(clockSettings))
    {
    }
    void Sleep(std::uint32_t) override {}
};

// The unit's descriptor with input reports of `inputLength` bytes (report-ID byte included) and
// 65-byte feature reports.
std::vector<std::uint8_t> Descriptor(std::uint16_t inputLength, bool numbered)
{
    const std::uint16_t fields = inputLength > 0 ? inputLength - 1 : 0;
    std::vector<std::uint8_t> d{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08};
    if (numbered)
        d.insert(d.end(), {0x85, 0x01});
    d.insert(d.end(), {0x96, static_cast<std::uint8_t>(fields & 0xFF), static_cast<std::uint8_t>(fields >> 8), 0x09,
                       0x01, 0x81, 0x02});
    if (numbered)
        d.insert(d.end(), {0x85, 0x02});
    d.insert(d.end(), {0x95, 0x40, 0x09, 0x01, 0xB1, 0x02, 0xC0});
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const std::uint8_t flags = input.u8();
    const std::uint16_t inputLength = input.u16();

    auto backend = std::make_unique<platform::fake::FakeHidBackend>();
    platform::fake::FakeHidBackend& bus = *backend;
    platform::fake::FakeDeviceState& unit = bus.add(UnitPath);
    unit.info = platform::HidDeviceInfo{config::UnitVendorId, config::UnitProductId, 0x0107};
    unit.descriptor = Descriptor(inputLength, flags & 0x01);
    std::vector<timespec> clockSettings;
    LinuxPlatformOffTheMachine os(std::move(backend), clockSettings);
    app::MainWindow form(os);
    form.runtime().DecimalSeparator = flags & 0x02 ? ',' : '.';

    int ticks = 0;
    const auto checkWindow = [&] {
        const window::AppState& s = form.state;
        fuzz::check(s.SatellitesUsed >= 0 && s.SatellitesUsed <= 32);
        // Both device nodes while a unit is open, none once it is closed.
        fuzz::check(bus.openNodes() == (form.unit.isOpen() ? 2 : 0));
    };
    const auto tick = [&] {
        form.Timer.expire();
        checkWindow();
        ++ticks;
    };
    form.raiseLoad();
    form.state.SetClockArmed = (flags & 0x04) != 0;
    checkWindow();
    while (!input.empty() && ticks < MaxTicks) {
        const std::uint16_t record = input.u16();
        if (record == TickRecord)
            tick();
        else if (record == GoneRecord)
            unit.reads.push_back(std::nullopt);
        else
            unit.reads.push_back(input.bytes(record));
    }
    tick();
    return 0;
}
