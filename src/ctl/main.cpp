// tempravoxctl: the unit core for terminals, scripts and monitoring; no window, no Qt.
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>

#include "ctl/ctl.h"
#include "platform/machine_platform.h"

namespace {

std::atomic<bool> stopRequested{false};

extern "C" void RequestStop(int) { stopRequested = true; }

ctl::User CurrentUser()
{
    ctl::User user;
    user.uid = getuid();
    user.gids.push_back(getgid());
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
    if (count > 0 && getgroups(count, groups.data()) == count)
        user.gids.insert(user.gids.end(), groups.begin(), groups.end());
    if (const passwd* entry = getpwuid(user.uid))
        user.name = entry->pw_name;
    return user;
}

}  // namespace

int main(int argc, char** argv)
{
    // Ctrl-C, a closed terminal or a service manager's stop end `watch` after the line it is printing.
    struct sigaction action {};
    action.sa_handler = RequestStop;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);

    ctl::Environment environment;
    environment.user = CurrentUser();
    environment.stopRequested = [] { return stopRequested.load(); };
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::unique_ptr<platform::Platform> os = platform::MakeMachinePlatform();
    const int status = ctl::Run(args, *os, std::cout, std::cerr, environment);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "tempravoxctl: cannot write to standard output\n";
        return status == 0 ? 1 : status;
    }
    return status;
}
