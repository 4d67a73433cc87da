// Output frequency and output enable.
#pragma once

namespace window {
class frmMain;
}

namespace handlers {

using window::frmMain;

void FindFreq_Click(frmMain& form);
void Out1Freq_KeyPress(frmMain& form, int keyAscii);
void OUT1EN_Click(frmMain& form);

}  // namespace handlers
