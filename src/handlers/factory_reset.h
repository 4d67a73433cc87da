// Factory reset: every setting the window can change back to its default.
#pragma once

namespace window {
class frmMain;
}

namespace handlers {

using window::frmMain;

void Factory_Click(frmMain& form);

}  // namespace handlers
