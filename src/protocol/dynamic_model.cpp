#include "protocol/dynamic_model.h"

#include "app/main_window.h"

namespace protocol {

void FillDynamicModelList(app::frmMain& form)
{
    form.dynmodel.Clear();
    form.dynmodel.AddItem("Stationary", ListIndexStationary);
    form.dynmodel.AddItem("Portable", ListIndexPortable);
    form.dynmodel.AddItem("Airborne", ListIndexAirborne);
}

}  // namespace protocol
