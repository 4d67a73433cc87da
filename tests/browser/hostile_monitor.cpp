// The monitor on two simulated units in real time whose serials are markup (a unit gives 50 characters
// at most), for the browser test that finds them shown as text and run as nothing. Prints its address.
//   hostile_monitor STORE
#include <chrono>
#include <iostream>

#include "cli/stop_request.h"
#include "monitor/daemon.h"
#include "sim/simulated_platform.h"
#include "sim/simulated_receiver.h"

namespace {

constexpr const char32_t* HostileSerials[] = {U"<script>hostile=1</script>&amp;", U"<img src=x onerror=hostile=2>"};

class StandardError : public monitor::Journal {
public:
    void write(const monitor::JournalEntry& entry) override { std::clog << entry.message << std::endl; }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: hostile_monitor STORE" << std::endl;
        return 2;
    }
    monitor::Options options;
    options.listen = {"127.0.0.1", 0};
    options.store = argv[1];
    sim::SimulatedPlatform bus(sim::SimulatedPlatform::ClockMode::RealTime);
    bus.limitCallLog(100);
    for (const char32_t* serial : HostileSerials) {
        sim::UnitDescription description = sim::UnitOfThisBuild();
        description.serial = serial;
        sim::SimulatedUnit& unit = bus.attach(description);
        unit.statusFlags = sim::StatusAntennaOk | sim::StatusGpsSignalOk;
        unit.setReceiver(std::make_unique<sim::SimulatedReceiver>(1));
    }
    StandardError journal;
    monitor::LoopHooks hooks;
    hooks.serving = [](const std::string& url) { std::cout << url << "/" << std::endl; };
    return monitor::RunDaemon(options, bus, journal, [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }, cli::InstallStopRequest(), &std::clog, hooks);
}
