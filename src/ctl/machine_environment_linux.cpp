/*
 * Fills the Environment from the calling process and its host: the user and groups, whether
 * standard error is a terminal, the stop request and the history store paths.
 */
#include "ctl/machine_environment.h"
#include "history/store_paths.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "cli/stop_request.h"

namespace ctl {

namespace {

User CurrentUser()
{
    User user;
    user.uid = getuid();
    user.gids.push_back(getgid());
    // With size 0, getgroups only returns the count. If the second call returns another number,
    // the list is dropped and the primary group stands alone.
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
    if (count > 0 && getgroups(count, groups.data()) == count)
        user.gids.insert(user.gids.end(), groups.begin(), groups.end());
    // A user without a passwd entry keeps the default name.
    if (const passwd* entry = getpwuid(user.uid))
        user.name = entry->pw_name;
    return user;
}

}  // namespace

Environment MachineEnvironment()
{
    Environment environment;
    environment.user = CurrentUser();
    environment.errorsToTerminal = isatty(STDERR_FILENO) == 1;
    environment.builtUdevRule = TEMPRAVOX_BUILT_UDEV_RULE;
    // Ctrl-C, a closed terminal or a service manager's stop end `watch` after the line it is printing.
    environment.stopRequested = cli::InstallStopRequest();
    environment.stopWaitable = cli::StopWaitable();
    environment.historyStore = history::DefaultStorePath();
    environment.systemHistoryStore = history::SystemStorePath();
    return environment;
}

}  // namespace ctl
