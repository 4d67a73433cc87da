#include "platform/machine_platform.h"

#include "platform/windows/windows_platform.h"

namespace platform {

// The shell opens URLs itself (ShellExecuteA), so no opener is needed.
std::unique_ptr<Platform> MakeMachinePlatform(UrlOpener)
{
    return std::make_unique<WindowsPlatform>();
}

}  // namespace platform
