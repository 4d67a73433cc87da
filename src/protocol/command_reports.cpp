#include "protocol/command_reports.h"

#include "app/main_window.h"

namespace protocol {

void SetUbxMessageRate(app::frmMain&, std::uint8_t, std::uint8_t, std::uint8_t) {}

void SendGnssSelection(app::frmMain&) {}

}  // namespace protocol
