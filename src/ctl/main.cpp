// tempravoxctl: the unit core for terminals, scripts and monitoring; no window, no Qt.
#include <iostream>

#include "ctl/ctl.h"
#include "ctl/machine_environment.h"
#include "platform/machine_platform.h"

int main(int argc, char** argv)
{
    ctl::Environment environment = ctl::MachineEnvironment();
    environment.input = &std::cin;
    // Skips the program's name, unless argc is 0 and there is none to skip.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::unique_ptr<platform::Platform> os = platform::MakeMachinePlatform();
    const int status = ctl::Run(args, *os, std::cout, std::cerr, environment);
    std::cout.flush();
    // Tested after the flush, because a full disk may only show once the buffer is written. A
    // failing status is kept; 0 becomes 1.
    if (!std::cout) {
        std::cerr << "tempravoxctl: cannot write to standard output\n";
        return status == 0 ? 1 : status;
    }
    return status;
}
