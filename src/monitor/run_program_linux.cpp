/*
 * Starts a program with posix_spawn in a process group of its own, polls for its end and turns the
 * wait status into a result. The argument and environment strings are built first, because the
 * pointer arrays given to posix_spawn point into them. WaitFor is used twice: up to the timeout
 * with the cancel flag, then through the grace period without it. Between the two the group gets
 * SIGTERM, and after the second, if need be, SIGKILL.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "monitor/run_program.h"

extern char** environ;

namespace monitor {

namespace {

// Roughly how long an ended child or a set cancel flag can go unnoticed.
constexpr std::int64_t WaitStepMs = 10;

void Pause(std::int64_t ms)
{
    // nanosleep wants less than a whole second in the nanoseconds: 1500 ms becomes 1 s and
    // 500000000 ns.
    const timespec pause{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

// The daemon's environment without the variables the event sets, then those.
std::vector<std::string> EnvironmentFor(const EnvironmentVariables& extra)
{
    std::set<std::string> names;
    for (const auto& [name, value] : extra)
        names.insert(name);
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        // Left in, the daemon's own value would stand before the event's, and a lookup that stops
        // at the first match would find the wrong one. An entry without '=' has no name to compare
        // and is kept.
        if (!equals || !names.contains(std::string(*entry, static_cast<std::size_t>(equals - *entry))))
            entries.emplace_back(*entry);
    }
    for (const auto& [name, value] : extra)
        entries.push_back(name + "=" + value);
    return entries;
}

// The pointers lead into `strings`, which must stay alive and unchanged while they are used. The
// closing null is how posix_spawn finds the end.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Waits up to `ms` (or until cancelled) for the child; its status when it ended.
bool WaitFor(pid_t pid, std::int64_t ms, const std::atomic<bool>* cancel, int& status)
{
    // The child is asked before the time is checked, so even with ms = 0 it is asked once. With ms
    // = 25 it is asked at 0, 10, 20 and 30, and only then is the wait given up.
    for (std::int64_t waited = 0;; waited += WaitStepMs) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR))
            return true;
        if (waited >= ms || (cancel && *cancel))
            return false;
        Pause(WaitStepMs);
    }
}

std::string Describe(int status)
{
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    return "ended";
}

}  // namespace

bool CanRunPrograms() { return true; }

RunResult RunProgram(const std::vector<std::string>& argv, const EnvironmentVariables& extra, std::int64_t timeoutMs,
                     std::int64_t graceMs, const std::atomic<bool>& cancel)
{
    if (argv.empty())
        return {RunOutcome::Failed, "no program"};
    std::vector<std::string> args = argv;
    std::vector<std::string> environment = EnvironmentFor(extra);
    std::vector<char*> argPointers = Pointers(args);
    std::vector<char*> environmentPointers = Pointers(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program reads end of file at once instead of sharing the daemon's input; its output and
    // error streams are inherited.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so that what it starts is ended with it; default signal handling.
    sigset_t defaults;
    sigemptyset(&defaults);
    // A signal the daemon ignores would stay ignored across exec, and the program would then sit
    // out a SIGTERM.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Group 0 means the child's own pid becomes the group's id, which the kill(-pid) calls below
    // depend on.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0].c_str(), &actions, &attributes, argPointers.data(),
                                    environmentPointers.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0)
        return {RunOutcome::Failed, std::string("could not start: ") + std::strerror(spawned)};

    int status = 0;
    if (WaitFor(pid, timeoutMs, &cancel, status))
        return {WIFEXITED(status) && WEXITSTATUS(status) == 0 ? RunOutcome::Succeeded : RunOutcome::Failed,
                Describe(status)};
    // Reached on a timeout and on cancel alike, and both are reported as TimedOut. The child has
    // not been reaped yet, so its pid cannot have passed to another process.
    kill(-pid, SIGTERM);
    // No cancel flag here: one already set would end the grace period at its first check.
    if (!WaitFor(pid, graceMs, nullptr, status)) {
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // The outcome holds even if the program ends well on SIGTERM: "timed out, exit status 0".
    return {RunOutcome::TimedOut, "timed out, " + Describe(status)};
}

}  // namespace monitor
