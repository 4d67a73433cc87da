// Where the history store lives, and the switch that turns recording off.
#pragma once

#include <string>

namespace history {

// The user's store: $XDG_STATE_HOME/tempravox/history.sqlite, else ~/.local/state/tempravox/; on Windows
// %LOCALAPPDATA%\Tempravox\history.sqlite. Empty when none of these is set.
std::string DefaultStorePath();

// The monitor daemon's store, same schema.
inline constexpr const char* SystemStorePathText = "/var/lib/tempravox/history.sqlite";
std::string SystemStorePath();

// TEMPRAVOX_HISTORY=off in the environment: nothing is recorded (what was kept stays).
inline constexpr const char* HistorySwitchVariable = "TEMPRAVOX_HISTORY";
bool RecordingOffByEnvironment();

}  // namespace history
