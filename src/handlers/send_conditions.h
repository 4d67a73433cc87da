// When the window may send to its unit, and the sends several handlers share. Every send goes through
// the unit session; the window drops its result on purpose (it stays silent).
#pragma once

#include <cstdint>

namespace window {
class frmMain;
}

namespace handlers {

using window::frmMain;

// A unit open with its configuration read, and ScanFinished where the sender requires it.
bool CanSendCommand(const frmMain& form, bool requireScanFinished);

// NAV-SAT, NAV-CLOCK and NAV-PVT at `rate` per navigation solution (0: off), when CanSendCommand.
void SetNavigationMessageRates(frmMain& form, std::uint8_t rate);

// Command 7 with the mask of the five GNSS boxes as they stand, when CanSendCommand; records the mask
// in GnssMask before the send, whatever becomes of it.
void SendGnssSelection(frmMain& form);

}  // namespace handlers
