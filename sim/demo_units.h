// The demo's units, shared by tempravox-demo (the window) and tempravoxctl-demo (the terminal program):
// firmware 2.00 (which the programs refuse), 1.04, 1.06 (showing no GPS signal) and 1.07, each
// streaming from its own receiver, attached in that order.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/simulated_platform.h"
#include "sim/simulated_receiver.h"

namespace sim {

struct DemoUnit {
    const char32_t* serial;
    std::uint16_t versionNumber;
    std::uint32_t frequencyHz;
    std::uint8_t statusFlags;
    std::uint32_t seed;  // of its receiver's sky
    SimulatedReceiver::Sky sky = SimulatedReceiver::Sky::Open;  // Hidden: no GPS signal
};

// All four; with `oneUnit` the 1.07 unit alone.
std::vector<DemoUnit> DemoUnits(bool oneUnit);
SimulatedUnit& AttachDemoUnit(SimulatedPlatform& bus, const DemoUnit& demo);

}  // namespace sim
