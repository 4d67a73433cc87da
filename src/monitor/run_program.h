// Runs one program of the user's, without a shell: the path and its arguments as given, the extra
// environment beside the daemon's own. Killed at its timeout, first gently. Per operating system
// (run_program_linux.cpp; Windows runs none, run_program_windows.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace monitor {

using EnvironmentVariables = std::vector<std::pair<std::string, std::string>>;

enum class RunOutcome { Succeeded, Failed, TimedOut };

struct RunResult {
    RunOutcome outcome = RunOutcome::Failed;
    std::string description;  // "exit status 3", "killed by signal 9", "could not start: ..."
};

bool CanRunPrograms();

// Waits until it ends, timeoutMs have passed, or `cancel` is set (the daemon stops); then SIGTERM, and
// SIGKILL after graceMs, to its whole process group.
RunResult RunProgram(const std::vector<std::string>& argv, const EnvironmentVariables& extra, std::int64_t timeoutMs,
                     std::int64_t graceMs, const std::atomic<bool>& cancel);

}  // namespace monitor
