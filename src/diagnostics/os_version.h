// The name and version of the operating system, as one line of text.
#pragma once

#include <string>

#include "platform/platform.h"

namespace diagnostics {

// The platform's own description where it gives one, else the Windows name of RtlGetVersion's record;
// UTF-8.
std::string GetOperatingSystemText(platform::Platform& os);

std::string GetActualWindowsVersion(platform::Platform& os);
std::string GetWindowsName(const platform::RTL_OSVERSIONINFOEXW& record);
std::string GetServicePackText(const platform::RTL_OSVERSIONINFOEXW& record);
std::string GetVersionNumberText(const platform::RTL_OSVERSIONINFOEXW& record);
bool IsServerEdition(const platform::RTL_OSVERSIONINFOEXW& record);

}  // namespace diagnostics
