// tempravoxctl-demo: tempravoxctl's commands on the demo's simulated units, in real time, for trying
// the terminal program without a unit. It takes tempravoxctl's arguments and answers as tempravoxctl
// does; the units are those of tempravox-demo (firmware 2.00, 1.04, 1.06 and 1.07), fresh at every
// run, so a setting lasts until the program ends. doctor looks at this machine, not at the demo's bus.
//
//   tempravoxctl-demo list
//   tempravoxctl-demo watch --serial TVX107C --count 10
#include <iostream>
#include <string>
#include <vector>

#include "ctl/ctl.h"
#include "ctl/machine_environment.h"
#include "sim/demo_units.h"
#include "sim/simulated_platform.h"

int main(int argc, char** argv)
{
    const ctl::Environment environment = ctl::MachineEnvironment();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    sim::SimulatedPlatform bus(sim::SimulatedPlatform::ClockMode::RealTime);
    bus.limitCallLog(100);
    for (const sim::DemoUnit& demo : sim::DemoUnits(false))
        sim::AttachDemoUnit(bus, demo);
    const int status = ctl::Run(args, bus, std::cout, std::cerr, environment);
    std::cout.flush();
    return std::cout ? status : (status == 0 ? 1 : status);
}
