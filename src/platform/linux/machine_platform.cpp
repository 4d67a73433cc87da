/*
 * Hands out the Linux platform, with an opener that returns false when the caller passed none.
 */
#include "platform/machine_platform.h"

#include "platform/linux/linux_platform.h"

namespace platform {

std::unique_ptr<Platform> MakeMachinePlatform(UrlOpener openUrl)
{
    if (!openUrl)
        openUrl = [](const std::string&) { return false; };
    return std::make_unique<LinuxPlatform>(std::move(openUrl));
}

}  // namespace platform
