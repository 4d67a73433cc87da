#include <atomic>
#include <csignal>

#include "cli/stop_request.h"

namespace cli {

namespace {

std::atomic<bool> stopRequested{false};

extern "C" void RequestStop(int) { stopRequested = true; }

}  // namespace

std::function<bool()> InstallStopRequest()
{
    struct sigaction action {};
    action.sa_handler = RequestStop;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    return [] { return stopRequested.load(); };
}

}  // namespace cli
