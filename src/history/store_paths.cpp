/*
 * Works out where the store file lives from environment variables or a fixed constant, and reads
 * the recording switch; an unset variable and an empty one are treated alike, so an unknown base
 * folder shows up as an empty path, not as an error.
 */
#include "history/store_paths.h"

#include <cstdlib>
#include <string_view>

namespace history {

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

std::string DefaultStorePath()
{
#ifdef _WIN32
    const std::string local = Environment("LOCALAPPDATA");
    return local.empty() ? std::string() : local + "\\Tempravox\\history.sqlite";
#else
    // XDG: a relative XDG_STATE_HOME is invalid and ignored.
    const std::string state = Environment("XDG_STATE_HOME");
    if (!state.empty() && state.front() == '/')
        return state + "/tempravox/history.sqlite";
    const std::string home = Environment("HOME");
    return home.empty() ? std::string() : home + "/.local/state/tempravox/history.sqlite";
#endif
}

std::string SystemStorePath()
{
    return SystemStorePathText;
}

bool RecordingOffByEnvironment()
{
    // Exact, case-sensitive match: "OFF" or "false" does not count as off.
    const std::string value = Environment(HistorySwitchVariable);
    return value == "off" || value == "0" || value == "no";
}

}  // namespace history
