// tempravoxctl's command layer on the simulated bus: one call per command line, its output captured.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ctl/ctl.h"
#include "sim/simulated_platform.h"

namespace ctl_test {

// Gives tests a simulated bus and a way to run one command line against it, with exit status and
// both output streams returned as strings. Units stay attached and environment changes stay in
// force between runs within a test.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class CtlOnBus : public testing::Test {
protected:
    Result run(const std::vector<std::string>& args)
    {
        std::ostringstream out, err;
        Result result;
        result.status = ctl::Run(args, bus, out, err, environment);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    // The version is in hexadecimal, 0x0107 for 1.07. The returned reference lets a test read the
    // reports the unit received.
    sim::SimulatedUnit& attach(std::u32string serial, std::uint16_t version = 0x0107, sim::UnitSettings settings = {})
    {
        sim::UnitDescription d = sim::UnitOfThisBuild();
        d.serial = std::move(serial);
        d.versionNumber = version;
        d.manufacturer = U"Tvox";
        d.product = U"KSQ-5528";
        return bus.attach(d, settings);
    }

    sim::SimulatedPlatform bus;
    ctl::Environment environment;
};

}  // namespace ctl_test
