/*
 * Describes the demo's units as a table and turns an entry into a unit on the simulated bus, with
 * its own receiver. What an entry does not name comes from this build's own unit description.
 */
#include "sim/demo_units.h"

#include <memory>


namespace sim {

std::vector<DemoUnit> DemoUnits(bool oneUnit)
{
    const std::uint8_t ok = StatusAntennaOk | StatusGpsSignalOk;
    const DemoUnit lastOne{U"TVX107C", 0x0107, 100000000, ok, 107};
    if (oneUnit)
        return {lastOne};
    // The window opens the unit enumerated last, so the refused one comes first.
    return {{U"TVX200D", 0x0200, 10000000, ok, 200},
            {U"TVX104A", 0x0104, 10000000, ok, 104},
            {U"TVX106B", 0x0106, 25000000, StatusAntennaOk, 106, SimulatedReceiver::Sky::Hidden},
            lastOne};
}

SimulatedUnit& AttachDemoUnit(SimulatedPlatform& bus, const DemoUnit& demo)
{
    UnitDescription description = UnitOfThisBuild();
    description.versionNumber = demo.versionNumber;
    description.serial = demo.serial;
    description.manufacturer = U"Tempravox demo";
    description.product = U"KSQ-5528 Tempravox";
    UnitSettings settings;
    settings.frequencyHz = demo.frequencyHz;
    // The bus owns the unit and keeps it after a detach, so the returned reference lasts as long
    // as the bus does.
    SimulatedUnit& unit = bus.attach(description, settings);
    unit.statusFlags = demo.statusFlags;
    unit.setReceiver(std::make_unique<SimulatedReceiver>(demo.seed, demo.sky));
    return unit;
}

}  // namespace sim
