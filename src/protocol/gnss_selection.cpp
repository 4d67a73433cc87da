/*
 * Defines the five constellation click handlers with empty bodies: a call changes no selection.
 */
#include "protocol/gnss_selection.h"

#include "app/main_window.h"

namespace protocol {

void GNSS_GPS_Click(app::frmMain&) {}

void GNSS_SBAS_Click(app::frmMain&) {}

void GNSS_Galileo_Click(app::frmMain&) {}

void GNSS_BeiDou_Click(app::frmMain&) {}

void GNSS_GLONASS_Click(app::frmMain&) {}

}  // namespace protocol
