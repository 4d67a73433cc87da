// The window on a simulated bus that holds one unit, started as a person starts the program with the
// unit plugged in: the real scan, open and configuration read-back run on the way.
#pragma once

#include <cstdint>
#include <string>

#include "app/main_window.h"
#include "build_config.h"
#include "sim/simulated_platform.h"

namespace fuzz {

// A unit of this build with the given firmware version and strings.
inline sim::UnitDescription FuzzUnit(std::uint16_t versionNumber, std::u32string serial = U"FZ0001")
{
    sim::UnitDescription unit = sim::UnitOfThisBuild();
    unit.versionNumber = versionNumber;
    unit.serial = std::move(serial);
    unit.manufacturer = U"Maker";
    unit.product = U"Unit";
    return unit;
}

// Bus: sim::SimulatedPlatform or a kind of it that answers some calls as the fuzz input says.
template <typename Bus = sim::SimulatedPlatform>
struct WindowOnBus {
    WindowOnBus(const sim::UnitDescription& description, char decimalSeparator)
        : unit(bus.attach(description)), form(bus)
    {
        // Only the reports a target queues arrive: the unit sends no status report of its own.
        unit.idleReportIntervalMs = 1u << 30;
        form.runtime().DecimalSeparator = decimalSeparator;
    }

    void start() { form.raiseLoad(); }

    Bus bus;
    sim::SimulatedUnit& unit;
    app::MainWindow form;  // every event wired to its procedure, as the program runs it
};

}  // namespace fuzz
