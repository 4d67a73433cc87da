#include "fleet/input_wait.h"

// After the project's headers, whose constants carry the names windows.h defines as macros.
#include <windows.h>

namespace fleet {

bool WaitForInput(const std::vector<std::intptr_t>&, std::uint32_t timeoutMs)
{
    Sleep(timeoutMs);
    return false;
}

}  // namespace fleet
