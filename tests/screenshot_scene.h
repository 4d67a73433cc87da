// The scene both window screenshots show (tests/qt and tests/win32 window_screenshot): a firmware 1.07
// unit streaming from its simulated receiver on a virtual clock, polled for ten seconds, past the
// receiver's warm-up, so the picture is the same on every run.
#pragma once

#include <memory>

#include "sim/simulated_platform.h"
#include "sim/simulated_receiver.h"

namespace screenshot {

inline constexpr int PollMs = 10;
inline constexpr int RunMs = 10000;

inline void AttachUnit(sim::SimulatedPlatform& bus)
{
    sim::UnitDescription description = sim::UnitOfThisBuild();
    description.versionNumber = 0x0107;
    description.serial = U"TVX107C";
    description.manufacturer = U"Tempravox";
    description.product = U"KSQ-5528 Tempravox";
    sim::UnitSettings settings;
    settings.frequencyHz = 10000000;
    sim::SimulatedUnit& unit = bus.attach(description, settings);
    unit.setReceiver(std::make_unique<sim::SimulatedReceiver>(107));
}

}  // namespace screenshot
