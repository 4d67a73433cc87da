// Any text typed into the frequency box, set with Enter or the Set button, under either decimal
// separator and any firmware version: what reaches the unit is the number the text stands for, inside
// the range that firmware takes, or nothing.
//   input: version number (U2), flags (bit 0: decimal comma, bit 1: Enter instead of the button), then
//          the text as typed
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/firmware.h"
#include "fuzz_input.h"
#include "window_on_bus.h"

namespace {

constexpr int KeyEnter = 13;
constexpr std::uint8_t SetFrequency = 4;
constexpr std::uint8_t SetFrequencyFractional = 6;

std::uint32_t u32At(const std::vector<std::uint8_t>& report, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(report.at(offset + i)) << (8 * i);
    return value;
}

// The value of the box's text read by the C library, with the user's separator as a point.
double TextValue(std::string text, char decimalSeparator)
{
    std::replace(text.begin(), text.end(), decimalSeparator, '.');
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const std::uint16_t version = input.u16();
    const std::uint8_t flags = input.u8();
    const char separator = flags & 0x01 ? ',' : '.';
    const char otherSeparator = separator == ',' ? '.' : ',';

    fuzz::WindowOnBus<> harness(fuzz::FuzzUnit(version), separator);
    harness.start();
    window::frmMain& form = harness.form;
    harness.unit.clearReceivedReports();

    form.Out1Freq.userEdit(input.text(size));
    if (flags & 0x02)
        form.Out1Freq.userKeyPress(KeyEnter);
    else
        form.FindFreq.userClick();

    const auto& reports = harness.unit.receivedReports();
    fuzz::check(reports.size() <= 1);
    if (reports.empty())
        return 0;
    fuzz::check(!protocol::IsUnsupportedFirmware(form.state.Firmware));
    const std::string& text = form.Out1Freq.Text();
    fuzz::check(text.find(otherSeparator) == std::string::npos);
    const double typed = TextValue(text, separator);
    const std::vector<std::uint8_t>& report = reports.front();
    if (protocol::TakesWholeHertzOnly(form.state.Firmware)) {
        fuzz::check(report.at(1) == SetFrequency);
        const std::uint32_t hertz = u32At(report, 2);
        fuzz::check(hertz >= 1 && hertz <= 1200000000 && hertz == typed);
    } else {
        fuzz::check(report.at(1) == SetFrequencyFractional);
        const double sent = u32At(report, 6) + u32At(report, 2) / 4294967296.0;
        fuzz::check(typed >= 0.9 && typed < 1600000001);
        // The nearest value the unit can take: within half a step of 2^-32 Hz, and the double's own
        // rounding in forming `sent`.
        fuzz::check(std::fabs(sent - typed) <= 0x1p-33 + std::fabs(typed) * 0x1p-52);
    }
    return 0;
}
