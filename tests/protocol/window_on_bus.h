// The window on a simulated bus, as start-up leaves it, with units opened the way a successful open
// leaves AppState: both handles, the attributes and the report lengths.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/control_state.h"
#include "app/main_window.h"
#include "gnss/satellite_chart.h"
#include "sim/bus_walk.h"
#include "sim/simulated_platform.h"

namespace protocoltest {

// Joins a main window to a simulated bus so that tests can drive window code against units in
// memory. The constructor leaves the window with its controls disabled and the scan finished; a
// test then attaches units, opens one, and closes it when done. Opening needs a unit attached
// through this fixture, since its place in the list of attached units selects its path on the bus.
class WindowOnBus : public testing::Test {
protected:
    WindowOnBus()
    {
        // Message boxes are collected for the test to inspect.
        form.runtime().messageBoxHook = [this](const ui::MessageBoxRequest& request) { messages.push_back(request); };
        form.state.ScanFinished = true;
        gnss::CreateSatelliteChartElements(form);
        // As start-up does, so the first call applies the disabled window in full.
        form.state.ControlsEnabledState = true;
        window::SetControlsEnabled(form, false);
    }

    sim::SimulatedUnit& attach(std::uint16_t versionNumber, sim::UnitSettings settings = {},
                               std::uint16_t featureReportLength = 65)
    {
        sim::UnitDescription description = sim::UnitOfThisBuild();
        description.versionNumber = versionNumber;
        // The count is taken before the unit is added, so the serials run TVX0, TVX1 and so on.
        description.serial = U"TVX" + std::u32string(1, static_cast<char32_t>(U'0' + units_.size()));
        description.manufacturer = U"Tvox";
        description.product = U"KSQ-5528";
        description.featureReportLength = featureReportLength;
        units_.push_back(&bus.attach(description, settings));
        return *units_.back();
    }

    void open(sim::SimulatedUnit& unit)
    {
        std::size_t index = 0;
        // The search has no end check: a unit not attached here would run past the list.
        while (units_[index] != &unit)
            ++index;
        window::AppState& state = form.state;
        state.DevicePath = simtest::interfacePaths(bus).at(index);
        state.DeviceHandle = simtest::open(bus, state.DevicePath);
        state.OverlappedHandle = simtest::open(bus, state.DevicePath, platform::FILE_FLAG_OVERLAPPED);
        bus.HidD_GetAttributes(state.DeviceHandle, state.DeviceAttributes);
        state.Capabilities.InputReportByteLength = unit.description().inputReportLength;
        state.Capabilities.FeatureReportByteLength = unit.description().featureReportLength;
        state.DeviceOpen = true;
    }

    // The old handle values stay in the state until the next open overwrites them.
    void close()
    {
        window::AppState& state = form.state;
        bus.CloseHandle(state.DeviceHandle);
        bus.CloseHandle(state.OverlappedHandle);
        state.DeviceOpen = false;
        state.ConfigLoaded = false;
    }

    // Declared before the form, which refers to it and so must be destroyed first.
    sim::SimulatedPlatform bus;
    app::MainWindow form{bus};
    std::vector<ui::MessageBoxRequest> messages;

private:
    std::vector<sim::SimulatedUnit*> units_;
};

}  // namespace protocoltest
