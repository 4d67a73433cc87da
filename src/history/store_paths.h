// Where the history store lives, and the switch that turns recording off. Paths are UTF-8.
#pragma once

#include <string>

namespace history {

// The user's store: $XDG_STATE_HOME/tempravox/history.sqlite, else ~/.local/state/tempravox/; on Windows
// %LOCALAPPDATA%\Tempravox\history.sqlite. Empty when none of these is set.
std::string DefaultStorePath();
// The variable whose absence leaves a user without a store, for the messages that say so.
#ifdef _WIN32
inline constexpr const char* StoreHomeVariable = "LOCALAPPDATA";
#else
inline constexpr const char* StoreHomeVariable = "HOME";
#endif

// The monitor daemon's store, same schema: /var/lib/tempravox/history.sqlite; on Windows
// %ProgramData%\Tempravox\history.sqlite (empty when ProgramData is not set).
std::string SystemStorePath();
// What to tell a user who may not read the monitor's store at `path` (its folder's group, which may read
// it, named); empty when it is readable, or not there.
std::string UnreadableSystemStoreNotice(const std::string& path);

// TEMPRAVOX_HISTORY=off in the environment: nothing is recorded (what was kept stays).
inline constexpr const char* HistorySwitchVariable = "TEMPRAVOX_HISTORY";
bool RecordingOffByEnvironment();

}  // namespace history
