// The configuration report as the unit returns it, through the read-back the window runs when it opens
// a unit: any firmware version, any feature report length, any bytes, or a read that fails.
//   input: version number (U2), feature report length (U2), flags (bit 0: the read fails, bit 1: decimal
//          comma), then the report's bytes (zeros past them)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/firmware.h"
#include "fuzz_input.h"
#include "text/number_text.h"
#include "window_on_bus.h"

namespace {

// A bus whose unit answers the configuration read with the fuzz input's bytes; as on every platform, a
// read of no bytes fails.
class ScriptedConfigurationBus : public sim::SimulatedPlatform {
public:
    bool HidD_GetFeature(platform::HANDLE, std::uint8_t* buffer, std::uint32_t length) override
    {
        if (readFails || buffer == nullptr || length == 0)
            return false;
        for (std::uint32_t i = 0; i < length; ++i)
            buffer[i] = i < reply.size() ? reply[i] : 0;
        return true;
    }

    std::vector<std::uint8_t> reply;
    bool readFails = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    sim::UnitDescription description = fuzz::FuzzUnit(input.u16());
    description.featureReportLength = input.u16();
    const std::uint8_t flags = input.u8();

    fuzz::WindowOnBus<ScriptedConfigurationBus> harness(description, flags & 0x02 ? ',' : '.');
    harness.bus.readFails = (flags & 0x01) != 0;
    harness.bus.reply = input.rest();
    harness.start();

    window::frmMain& form = harness.form;
    const auto& calls = harness.bus.calls();
    const bool sentAny = std::any_of(calls.begin(), calls.end(), [](const auto& c) { return c.op == "HidD_SetFeature"; });
    // Nothing ever reaches a unit whose firmware is refused.
    fuzz::check(!(protocol::IsUnsupportedFirmware(form.state.Firmware) && sentAny));
    // Every command report has the unit's feature length, whatever the configuration said.
    for (const auto& call : calls)
        if (call.op == "HidD_SetFeature")
            fuzz::check(call.data.size() == description.featureReportLength);
    // The box shows a frequency the window can read back under the same regional settings.
    const std::string& frequency = form.Out1Freq.Text();
    fuzz::check(frequency.empty() || text::ParseNumber(frequency, form.runtime().DecimalSeparator).has_value());
    fuzz::check(form.dynmodel.ListIndex() >= -1 && form.dynmodel.ListIndex() < form.dynmodel.ListCount());
    return 0;
}
