// tempravoxctl's exit statuses, as its manual page lists them.
#pragma once

namespace ctl {

inline constexpr int ExitOk = 0;
inline constexpr int ExitUnitFailed = 1;    // the unit stopped answering or refused a command; doctor: a problem
inline constexpr int ExitUsage = 2;         // the command line is wrong
inline constexpr int ExitNoSuchUnit = 3;    // none attached, that serial not attached, or several and no --serial
inline constexpr int ExitUnitUnusable = 4;  // permission denied, refused firmware, report lengths it cannot use
inline constexpr int ExitRefused = 5;       // a setting out of range or one the firmware does not have

}  // namespace ctl
