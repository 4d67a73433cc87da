// UBX framing of the receiver's byte stream, one byte at a time.
#pragma once

#include <cstdint>

namespace app {
class frmMain;
}

namespace gnss {

void ParseUbxByte(app::frmMain& form, std::uint8_t byte);
void UpdateUbxChecksum(app::frmMain& form, std::uint8_t byte);

}  // namespace gnss
