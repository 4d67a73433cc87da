// The platform of the machine the program runs on. Declared once here and defined by the backend the
// build picks (platform/linux today), so no program needs to know which it is.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

// Opens a URL in the desktop's browser; false when it could not. Programs without a desktop pass none.
using UrlOpener = std::function<bool(const std::string& url)>;

std::unique_ptr<Platform> MakeMachinePlatform(UrlOpener openUrl = {});

}  // namespace platform
