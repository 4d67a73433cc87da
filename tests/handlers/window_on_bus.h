// The window on a simulated bus, as start-up leaves it, with units opened through its unit session.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/control_state.h"
#include "wired_window.h"
#include "handlers/satellite_chart.h"
#include "sim/simulated_platform.h"

namespace protocoltest {

class WindowOnBus : public testing::Test {
protected:
    WindowOnBus()
    {
        form.runtime().messageBoxHook = [this](const ui::MessageBoxRequest& request) { messages.push_back(request); };
        form.state.ScanFinished = true;
        handlers::CreateSatelliteChartElements(form);
        // As start-up does, so the first call applies the disabled window in full.
        form.state.ControlsEnabledState = true;
        window::SetControlsEnabled(form, false);
    }

    sim::SimulatedUnit& attach(std::uint16_t versionNumber, sim::UnitSettings settings = {},
                               std::uint16_t featureReportLength = 65)
    {
        sim::UnitDescription description = sim::UnitOfThisBuild();
        description.versionNumber = versionNumber;
        description.serial = U"TVX" + std::u32string(1, static_cast<char32_t>(U'0' + units_.size()));
        description.manufacturer = U"Tvox";
        description.product = U"KSQ-5528";
        description.featureReportLength = featureReportLength;
        units_.push_back(&bus.attach(description, settings));
        return *units_.back();
    }

    // Through the window's session, by the unit's serial number ("TVX" and its place on the bus).
    void open(sim::SimulatedUnit& unit)
    {
        std::u16string serial;
        for (const char32_t c : unit.description().serial)
            serial += static_cast<char16_t>(c);
        ASSERT_EQ(form.unit.open(serial), unit::UnitError::None);
    }

    void close()
    {
        form.unit.close();
        form.state.ConfigLoaded = false;
    }

    sim::SimulatedPlatform bus;
    handlers_test::WiredWindow form{bus};
    std::vector<ui::MessageBoxRequest> messages;

private:
    std::vector<sim::SimulatedUnit*> units_;
};

}  // namespace protocoltest
