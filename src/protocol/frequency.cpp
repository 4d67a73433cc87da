#include "protocol/frequency.h"

#include "app/main_window.h"

namespace protocol {

void FindFreq_Click(app::frmMain&) {}

void Out1Freq_KeyPress(app::frmMain&, int) {}

void OUT1EN_Click(app::frmMain&) {}

}  // namespace protocol
