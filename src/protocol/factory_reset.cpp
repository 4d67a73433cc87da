/*
 * Defines a click handler that does nothing with its form.
 */
#include "protocol/factory_reset.h"

#include "app/main_window.h"

namespace protocol {

void Factory_Click(app::frmMain&) {}

}  // namespace protocol
