// Factory reset: every setting the window can change back to its default.
#pragma once

namespace window {
class frmMain;
}

namespace protocol {

void Factory_Click(window::frmMain& form);

}  // namespace protocol
