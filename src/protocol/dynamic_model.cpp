/*
 * Fills the list `dynmodel` with its three entries.
 */
#include "protocol/dynamic_model.h"

#include "window/main_window.h"

namespace protocol {

void FillDynamicModelList(window::frmMain& form)
{
    // Runs at each read-back, so old entries go first or they would repeat.
    form.dynmodel.Clear();
    form.dynmodel.AddItem("Stationary", ListIndexStationary);
    form.dynmodel.AddItem("Portable", ListIndexPortable);
    form.dynmodel.AddItem("Airborne", ListIndexAirborne);
}

}  // namespace protocol
