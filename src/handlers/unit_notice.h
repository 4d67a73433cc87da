// What the window says where it is blank for want of a unit: none attached, one this user may not open,
// or one whose reports the window cannot use.
#pragma once

namespace window {
class frmMain;
}

namespace handlers {

// The demo is built beside the Linux program only.
#ifdef _WIN32
#define TEMPRAVOX_DEMO_HINT ""
#else
#define TEMPRAVOX_DEMO_HINT "\n\nTo try the program without one, run tempravox-demo: this window on simulated units."
#endif
inline constexpr const char* NoUnitNotice =
    "No unit found.\n\nCheck that the KSQ-5528 is plugged in and powered, and that its USB cable carries data "
    "(some carry power only)." TEMPRAVOX_DEMO_HINT;
#undef TEMPRAVOX_DEMO_HINT
inline constexpr const char* UnitDeniedNotice =
    "A KSQ-5528 is attached, but this user may not open it.\n\nInstall the tempravox package, or copy its udev "
    "rule 70-tempravox.rules to /etc/udev/rules.d/ and run \"udevadm control --reload\" and \"udevadm trigger "
    "-s hidraw\" as root. The rule serves the user at the machine's seat; for a remote session see the README.";
inline constexpr const char* UnitRefusedNotice =
    "A KSQ-5528 is attached, but its report lengths cannot be used.\n\nIt is left alone until it is unplugged.";

// Shows UnitNotice with the reason while no unit is open, after the last scan; hides it while one is.
void ShowUnitNotice(window::frmMain& form);

}  // namespace handlers
