// What ShellExecuteA may do on every platform: open a web address in the browser, nothing else.
#pragma once

#include <cstdint>

namespace platform {

// ShellExecuteA's result for a refused request: ERROR_FILE_NOT_FOUND (any result above 32 is success).
inline constexpr std::intptr_t ShellExecuteRefused = 2;

// An "open" (in any case) of an http or https URL. Nothing the unit or a position could put together
// may start a program or open a local file.
bool IsWebUrlOpen(const char* operation, const char* file);

}  // namespace platform
