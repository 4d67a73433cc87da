// tempravox-monitor: every attached unit watched, recorded and served to Prometheus.
#include <chrono>
#include <cstdlib>
#include <iostream>

#include "cli/stop_request.h"
#include "monitor/daemon.h"
#include "monitor/demo/monitor_demo.h"
#include "platform/machine_platform.h"

int main(int argc, char** argv)
{
    // Drops the program's name; an empty argv, with argc 0, gives no arguments rather than a range
    // that starts past its end.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto parsed = monitor::ParseOptions(args, std::cout, std::cerr);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const monitor::Options& options = std::get<monitor::Options>(parsed);
    // Installed before the branch, so that the demo and the daemon stop on the same request.
    const std::function<bool()> stopRequested = cli::InstallStopRequest();
    // The demo returns before the machine's platform and journal are made.
    if (options.demo)
        return monitor_demo::RunDemo(options, stopRequested);
    const std::unique_ptr<platform::Platform> os = platform::MakeMachinePlatform();
    const std::unique_ptr<monitor::Journal> journal = monitor::MakeSystemJournal();
    // Under systemd standard error is the journal, which has every line already.
    std::ostream* console = std::getenv("JOURNAL_STREAM") ? nullptr : &std::cerr;
    // The clock is handed in as a function: wall time in microseconds since the Unix epoch, which
    // can jump when the system's time is set.
    return monitor::RunDaemon(options, *os, *journal, [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }, stopRequested, console);
}
