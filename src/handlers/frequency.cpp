#include "handlers/frequency.h"

#include <optional>

#include "handlers/send_conditions.h"
#include "protocol/frequency_command.h"
#include "text/number_text.h"
#include "window/main_window.h"

namespace handlers {

namespace {

constexpr int KeyEnter = 13;

void FocusFrequencyBox(frmMain& form)
{
    if (form.Out1Freq.Enabled())
        form.Out1Freq.SetFocus();
}

// The colour, and the same in words for those who do not see it.
void MarkFrequencyBox(frmMain& form, bool valid)
{
    form.Out1Freq.BackColor(valid ? window::FrequencyValidColor : window::FrequencyInvalidColor);
    form.Out1Freq.AccessibleDescription(valid ? "" : window::FrequencyInvalidDescription);
}

}  // namespace

// The firmware decides the range and the command: whole hertz up to 1.04, a fraction after.
void FindFreq_Click(frmMain& form)
{
    const std::optional<double> hertz = text::ParseNumber(form.Out1Freq.Text(), form.runtime().DecimalSeparator);
    const bool fits = hertz && protocol::FrequencyFits(form.state.Firmware, *hertz);
    MarkFrequencyBox(form, fits);
    if (fits && CanSendCommand(form, true) && form.unit.setFrequency(*hertz) == unit::UnitError::None)
        form.observer->settingSent({.frequencyHz = *hertz});
    FocusFrequencyBox(form);
}

void Out1Freq_KeyPress(frmMain& form, int keyAscii)
{
    if (keyAscii != KeyEnter)
        return;
    FindFreq_Click(form);
    FocusFrequencyBox(form);
}

// The command goes out before the frequency controls follow the box.
void OUT1EN_Click(frmMain& form)
{
    const bool outputOn = form.OUT1EN.Value() != 0;
    if (CanSendCommand(form, true) && form.unit.setOutput(outputOn) == unit::UnitError::None)
        form.observer->settingSent({.output = outputOn});
    form.Out1Freq.Enabled(outputOn);
    form.FindFreq.Enabled(form.Out1Freq.Enabled());
    FocusFrequencyBox(form);
}

}  // namespace handlers
