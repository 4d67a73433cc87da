/*
 * Turns SIGINT, SIGTERM and SIGHUP into a flag for polling and an eventfd for waiting. The
 * descriptor is -1 until InstallStopRequest has run.
 */
#include <atomic>
#include <csignal>
#include <sys/eventfd.h>
#include <unistd.h>

#include "cli/stop_request.h"

namespace cli {

namespace {

std::atomic<bool> stopRequested{false};
int stopEvent = -1;

extern "C" void RequestStop(int)
{
    // Set before the write, so a loop woken by the descriptor already sees the flag.
    stopRequested = true;
    if (stopEvent >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(stopEvent, &one, sizeof one);  // async-signal-safe
    }
}

}  // namespace

std::function<bool()> InstallStopRequest()
{
    // Created before the handlers are installed, and kept on a repeated call.
    if (stopEvent < 0)
        stopEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    struct sigaction action {};
    action.sa_handler = RequestStop;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    return [] { return stopRequested.load(); };
}

std::intptr_t StopWaitable() { return stopEvent; }

}  // namespace cli
