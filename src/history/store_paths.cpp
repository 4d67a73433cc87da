#include "history/store_paths.h"

#include <cstdlib>
#include <string_view>

#ifdef _WIN32
#include <filesystem>
#endif

namespace history {

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

#ifdef _WIN32
// name\Tempravox\history.sqlite in UTF-8; the wide environment keeps a user name that the ANSI code
// page cannot spell.
std::string StoreBelow(const wchar_t* name)
{
    const wchar_t* folder = _wgetenv(name);
    if (!folder || !*folder)
        return {};
    const std::u8string path = (std::filesystem::path(folder) / L"Tempravox" / L"history.sqlite").u8string();
    return std::string(path.begin(), path.end());
}
#endif

}  // namespace

std::string DefaultStorePath()
{
#ifdef _WIN32
    return StoreBelow(L"LOCALAPPDATA");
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
#ifdef _WIN32
    return StoreBelow(L"ProgramData");
#else
    return "/var/lib/tempravox/history.sqlite";
#endif
}

bool RecordingOffByEnvironment()
{
    const std::string value = Environment(HistorySwitchVariable);
    return value == "off" || value == "0" || value == "no";
}

}  // namespace history
