// Output frequency and output enable.
#pragma once

namespace window {
class frmMain;
}

namespace protocol {

void FindFreq_Click(window::frmMain& form);
void Out1Freq_KeyPress(window::frmMain& form, int keyAscii);
void OUT1EN_Click(window::frmMain& form);

}  // namespace protocol
