#include "ctl/machine_environment.h"
#include "history/store_paths.h"

#include <cstdio>
#include <io.h>

#include "cli/stop_request.h"

// After the project's headers, whose constants carry the names windows.h defines as macros.
#include <windows.h>

namespace ctl {

// The user's name and the history stores; the numeric user and groups are Linux's, for doctor's checks
// there.
Environment MachineEnvironment()
{
    Environment environment;
    char name[256] = {};
    DWORD size = sizeof name;
    if (GetUserNameA(name, &size))
        environment.user.name = name;
    environment.errorsToTerminal = _isatty(_fileno(stderr)) != 0;
    // Ctrl-C, Ctrl-Break and a closed console end `watch` after the line it is printing.
    environment.stopRequested = cli::InstallStopRequest();
    environment.stopWaitable = cli::StopWaitable();
    environment.historyStore = history::DefaultStorePath();
    environment.systemHistoryStore = history::SystemStorePath();
    return environment;
}

}  // namespace ctl
