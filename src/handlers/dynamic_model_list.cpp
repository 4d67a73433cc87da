/*
 * Rebuilds the `dynmodel` list, placing each entry at the protocol's index constant, which
 * `dynmodel_Click` later turns into a model code.
 */
#include "handlers/dynamic_model_list.h"

#include "protocol/dynamic_model.h"
#include "window/main_window.h"

namespace handlers {

void FillDynamicModelList(window::frmMain& form)
{
    form.dynmodel.Clear();
    form.dynmodel.AddItem("Stationary", protocol::ListIndexStationary);
    form.dynmodel.AddItem("Portable", protocol::ListIndexPortable);
    form.dynmodel.AddItem("Airborne", protocol::ListIndexAirborne);
}

}  // namespace handlers
