/*
 * Works out where the history database lives for the user and for the service, words the message
 * for a service store this user may not read, and reads the recording switch. Nothing is cached or
 * created here. An empty string is the common answer for nothing: no path to use, or no message to
 * show.
 */
#include "history/store_paths.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace history {

namespace {

// An unset variable and one set to nothing both come out empty, so callers need only one test.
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
    // u8string() yields char8_t, which does not convert to std::string, so the bytes are copied
    // across.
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
    // The empty test must come first: front() on an empty string is undefined.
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

std::string UnreadableSystemStoreNotice(const std::string& path)
{
    if (path.empty())
        return {};
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    std::error_code error;
    // A folder on the way that cannot be searched makes this false with error set, so the denial
    // shows in the error, not in the answer.
    const bool there = std::filesystem::exists(file, error);
    bool denied = error == std::errc::permission_denied;
#ifndef _WIN32
    // A file that can be seen may still refuse reading; exists() reports no error then, and
    // access() tells.
    denied = denied || (there && access(path.c_str(), R_OK) != 0);
#else
    (void)there;
#endif
    if (!denied)
        return {};
    std::string text = "The monitor's history (" + path + ") is not readable by this user";
#ifndef _WIN32
    // Its folder's group may read it (the service's UMask); root's group is no one to join.
    struct stat folder {};
    const std::string parent = file.parent_path().string();
    if (stat(parent.c_str(), &folder) == 0 && folder.st_gid != 0)
        if (const group* owner = getgrgid(folder.st_gid)) {
            const std::string name = owner->gr_name;
            // Null for a uid without a passwd entry; the message then shows USER in its place.
            const passwd* self = getpwuid(getuid());
            return text + ": members of the group " + name + " may read it (sudo adduser " +
                   (self ? self->pw_name : "USER") + " " + name + ", then log in again).";
        }
#endif
    return text + ".";
}

bool RecordingOffByEnvironment()
{
    // The match is exact, case included: "OFF" or "false" leaves recording on, as does an unset
    // variable.
    const std::string value = Environment(HistorySwitchVariable);
    return value == "off" || value == "0" || value == "no";
}

}  // namespace history
