#include "gnss/ubx_parser.h"

#include "app/main_window.h"

namespace gnss {

void ParseUbxByte(app::frmMain&, std::uint8_t) {}

void UpdateUbxChecksum(app::frmMain&, std::uint8_t) {}

}  // namespace gnss
