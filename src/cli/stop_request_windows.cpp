#include <atomic>

#include "cli/stop_request.h"

// After the project's headers, whose constants carry the names windows.h defines as macros.
#include <windows.h>

namespace cli {

namespace {

std::atomic<bool> stopRequested{false};

// Ctrl-C, Ctrl-Break and a closed console. The handler runs on a thread of its own; returning TRUE
// keeps the process alive until the program has ended its loop.
BOOL WINAPI RequestStop(DWORD)
{
    stopRequested = true;
    return TRUE;
}

}  // namespace

std::function<bool()> InstallStopRequest()
{
    SetConsoleCtrlHandler(RequestStop, TRUE);
    return [] { return stopRequested.load(); };
}

std::intptr_t StopWaitable() { return -1; }

}  // namespace cli
