// The monitor on simulated units streaming in real time, for the benchmarks: the daemon the program
// runs, on the virtual bus instead of the machine's. Not installed, and not an option of the program.
//
//   monitor_on_sim [--units N] [monitor options...]
#include <chrono>
#include <iostream>
#include <string>

#include "cli/stop_request.h"
#include "monitor/daemon.h"
#include "sim/simulated_platform.h"
#include "sim/simulated_receiver.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    int units = 1;
    if (args.size() >= 2 && args[0] == "--units") {
        units = std::stoi(args[1]);
        args.erase(args.begin(), args.begin() + 2);
    }
    const auto parsed = monitor::ParseOptions(args, std::cout, std::cerr);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;

    sim::SimulatedPlatform bus(sim::SimulatedPlatform::ClockMode::RealTime);
    bus.limitCallLog(100);  // nobody reads it
    for (int i = 0; i < units; ++i) {
        sim::UnitDescription description = sim::UnitOfThisBuild();
        const std::string serial = "SIM" + std::to_string(1000 + i);
        description.serial = std::u32string(serial.begin(), serial.end());
        sim::SimulatedUnit& unit = bus.attach(description);
        unit.setReceiver(std::make_unique<sim::SimulatedReceiver>(static_cast<std::uint32_t>(i + 1)));
    }
    const std::function<bool()> stopRequested = cli::InstallStopRequest();
    const std::unique_ptr<monitor::Journal> journal = monitor::MakeSystemJournal();
    return monitor::RunDaemon(std::get<monitor::Options>(parsed), bus, *journal, [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }, stopRequested, &std::cerr);
}
