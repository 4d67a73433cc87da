// The Windows build runs no event program: --on-event is refused there at start.
#include "monitor/run_program.h"

namespace monitor {

bool CanRunPrograms() { return false; }

RunResult RunProgram(const std::vector<std::string>&, const EnvironmentVariables&, std::int64_t, std::int64_t,
                     const std::atomic<bool>&)
{
    return {RunOutcome::Failed, "programs are not run on Windows"};
}

}  // namespace monitor
