// Every attached unit, with whether this user may open it and, if not, why. Other HID devices are
// passed over.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "protocol/firmware.h"
#include "unit/hid_walk.h"

namespace unit {

enum class OpenProblem {
    None,
    PermissionDenied,  // its node may not be opened by this user
    RefusedFirmware,   // a major version above 1
    Unusable,          // report lengths this program cannot use, or none it can read
};

struct UnitListing {
    std::u16string serial;   // whole, as the unit reports it: what a session is opened by
    std::string serialText;  // as the window shows it (two serials may look alike here)
    std::string path;
    platform::HIDD_ATTRIBUTES attributes;
    platform::HIDP_CAPS capabilities;  // zero where they could not be read
    OpenProblem openProblem = OpenProblem::None;

    protocol::Firmware firmware() const { return {attributes.VersionNumber}; }
};

// In enumeration order. A unit whose serial number cannot be read is not listed: nothing could open it.
// With `refused`, a unit whose report lengths cannot be used is refused once there and not listed (see
// WalkHidInterfaces); without, it is listed as Unusable.
std::vector<UnitListing> ListUnits(platform::Platform& os, RefusedInterfaces* refused = nullptr);

// "ok", "permission denied", "refused firmware", "unusable".
const char* AccessText(OpenProblem problem);

}  // namespace unit
