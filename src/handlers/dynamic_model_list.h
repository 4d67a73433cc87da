// The list `dynmodel` and its three entries.
#pragma once

namespace window {
class frmMain;
}

namespace handlers {

// Refills the list with its three entries, nothing selected.
void FillDynamicModelList(window::frmMain& form);

}  // namespace handlers
