// Output frequency and output enable.
#pragma once

namespace app {
class frmMain;
}

namespace protocol {

void FindFreq_Click(app::frmMain& form);
void Out1Freq_KeyPress(app::frmMain& form, int keyAscii);
void OUT1EN_Click(app::frmMain& form);

}  // namespace protocol
