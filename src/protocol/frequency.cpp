#include "protocol/frequency.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "window/main_window.h"
#include "window/firmware_classes.h"
#include "protocol/command_reports.h"
#include "ui/number_text.h"

namespace protocol {

namespace {

// Firmware up to 1.04 takes whole hertz only, and no more than this.
constexpr double WholeHertzMin = 1;
constexpr double WholeHertzMax = 1200000000;
// Later firmware takes a fraction; its range starts below 1 Hz and stops short of this limit.
constexpr double FractionalMin = 0.9;
constexpr double FractionalLimit = 1600000001;  // exclusive

constexpr double TwoPow32 = 4294967296.0;
constexpr int KeyEnter = 13;


void FocusFrequencyBox(window::frmMain& form)
{
    if (form.Out1Freq.Enabled())
        form.Out1Freq.SetFocus();
}

// The whole number the text stands for, or nothing when it is out of range or has a fraction. Inside
// the range the value always fits a signed 32-bit integer.
std::optional<std::uint32_t> WholeHertz(double value)
{
    if (value < WholeHertzMin || value > WholeHertzMax)
        return std::nullopt;
    const double whole = ui::RoundHalfEven(value);
    if (whole != value)
        return std::nullopt;
    return static_cast<std::uint32_t>(whole);
}

// Command 4, frequency in whole hertz (firmware up to 1.04):
//   offset  content
//   0       report ID 0
//   1       0x04
//   2-5     frequency in hertz, U4
void SendWholeHertz(window::frmMain& form, std::uint32_t hertz)
{
    CommandReport report(CommandCode::CmdSetFrequency, form.state.Capabilities.FeatureReportByteLength);
    report.u32(2, hertz);
    SendCommand(form, report);
}

struct FractionalFrequency {
    std::uint32_t wholeHertz;
    std::uint32_t fraction;  // 2^-32 Hz
};

// W = floor(x) and F = (x - W) * 2^32, rounded to nearest with ties to even. Both steps are exact in
// double precision: x - floor(x) loses no bits for x >= 0, and scaling by 2^32 only moves the exponent.
// A fraction so close to 1 that it rounds up to 2^32 is carried into the whole hertz: the unit is sent
// W + 1 Hz, the nearest value it can take, not W Hz.
FractionalFrequency EncodeFractional(double x)
{
    const double whole = std::floor(x);
    const double fraction = ui::RoundHalfEven((x - whole) * TwoPow32);
    FractionalFrequency encoded{static_cast<std::uint32_t>(whole), 0};
    if (fraction >= TwoPow32)
        ++encoded.wholeHertz;
    else
        encoded.fraction = static_cast<std::uint32_t>(fraction);
    return encoded;
}

// Command 6, frequency with a fraction of a hertz (every later firmware):
//   offset  content
//   0       report ID 0
//   1       0x06
//   2-5     fraction of a hertz in 2^-32 Hz, U4
//   6-9     whole hertz, U4
void SendFractional(window::frmMain& form, FractionalFrequency frequency)
{
    CommandReport report(CommandCode::CmdSetFrequencyFractional, form.state.Capabilities.FeatureReportByteLength);
    report.u32(2, frequency.fraction).u32(6, frequency.wholeHertz);
    SendCommand(form, report);
}

void MarkFrequencyBox(window::frmMain& form, bool valid)
{
    form.Out1Freq.BackColor(valid ? window::FrequencyValidColor : window::FrequencyInvalidColor);
}

}  // namespace

void FindFreq_Click(window::frmMain& form)
{
    const std::optional<double> value = ui::ParseNumber(form.Out1Freq.Text(), form.runtime().DecimalSeparator);
    if (window::TakesWholeHertzOnly(form.state)) {
        const std::optional<std::uint32_t> hertz = value ? WholeHertz(*value) : std::nullopt;
        MarkFrequencyBox(form, hertz.has_value());
        if (hertz && CanSendCommand(form, true))
            SendWholeHertz(form, *hertz);
    } else {
        const bool inRange = value && *value >= FractionalMin && *value < FractionalLimit;
        MarkFrequencyBox(form, inRange);
        if (inRange && CanSendCommand(form, true))
            SendFractional(form, EncodeFractional(*value));
    }
    FocusFrequencyBox(form);
}

void Out1Freq_KeyPress(window::frmMain& form, int keyAscii)
{
    if (keyAscii != KeyEnter)
        return;
    FindFreq_Click(form);
    FocusFrequencyBox(form);
}

// Command 1, output enable:
//   offset  content
//   0       report ID 0
//   1       0x01
//   2       0xFF OUT1 on, 0x00 off
// The command goes out before the frequency controls follow the box.
void OUT1EN_Click(window::frmMain& form)
{
    const bool outputOn = form.OUT1EN.Value() != 0;
    if (CanSendCommand(form, true)) {
        CommandReport report(CommandCode::CmdOutputEnable, form.state.Capabilities.FeatureReportByteLength);
        report.u8(2, outputOn ? 0xFF : 0x00);
        SendCommand(form, report);
    }
    form.Out1Freq.Enabled(outputOn);
    form.FindFreq.Enabled(form.Out1Freq.Enabled());
    FocusFrequencyBox(form);
}

}  // namespace protocol
