#include "diagnostics/os_version.h"

namespace diagnostics {

std::string GetActualWindowsVersion(platform::Platform&) { return {}; }
std::string GetWindowsName(const platform::RTL_OSVERSIONINFOEXW&) { return {}; }
std::string GetServicePackText(const platform::RTL_OSVERSIONINFOEXW&) { return {}; }
std::string GetVersionNumberText(const platform::RTL_OSVERSIONINFOEXW&) { return {}; }
bool IsServerEdition(const platform::RTL_OSVERSIONINFOEXW&) { return false; }

}  // namespace diagnostics
