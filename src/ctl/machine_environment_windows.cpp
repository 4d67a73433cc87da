#include "ctl/machine_environment.h"

#include <atomic>
#include <cstdio>
#include <io.h>

// After the project's headers, whose constants carry the names windows.h defines as macros.
#include <windows.h>

namespace ctl {

namespace {

std::atomic<bool> stopRequested{false};

// Ctrl-C, Ctrl-Break and a closed console end `watch` after the line it is printing. The handler runs
// on a thread of its own; returning TRUE keeps the process alive until watch has ended.
BOOL WINAPI RequestStop(DWORD)
{
    stopRequested = true;
    return TRUE;
}

}  // namespace

// The user's name only: the numeric user and groups are Linux's, for doctor's checks there.
Environment MachineEnvironment()
{
    SetConsoleCtrlHandler(RequestStop, TRUE);
    Environment environment;
    char name[256] = {};
    DWORD size = sizeof name;
    if (GetUserNameA(name, &size))
        environment.user.name = name;
    environment.errorsToTerminal = _isatty(_fileno(stderr)) != 0;
    environment.stopRequested = [] { return stopRequested.load(); };
    return environment;
}

}  // namespace ctl
