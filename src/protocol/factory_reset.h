// Factory reset: every setting the window can change back to its default.
#pragma once

namespace app {
class frmMain;
}

namespace protocol {

void Factory_Click(app::frmMain& form);

}  // namespace protocol
