// A unit on the simulated bus, opened by the window's unit session, and the window in the state a
// configuration read-back leaves: the AppState fields set, the settings controls showing the unit's
// settings and enabled as the control-state rules enable them. Built directly, so these tests run
// neither the scan nor the read-back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wired_window.h"
#include "sim/simulated_platform.h"

namespace settings_test {

class OpenUnit : public testing::Test {
protected:
    static constexpr std::uint16_t FeatureReportLength = 65;

    // Attaches and opens a unit with this firmware (major in the high byte) and these stored settings.
    void open(std::uint16_t versionNumber, sim::UnitSettings settings = {});

    // Every command report the unit received, in order, as hex with the trailing zero bytes left out
    // (but at least the report ID, the code and byte 2): "00 06 00 00 00 40 0A". Each report must have
    // exactly the unit's feature report length.
    std::vector<std::string> received() const;
    // The command reports and pauses in the order they were made: report hex as above, or "Sleep 10".
    std::vector<std::string> timeline() const;
    void forget();  // drops what the unit received and the call log so far

    // The five GNSS boxes in the order GPS, SBAS, Galileo, BeiDou, GLONASS: "10001" for their Values,
    // the same form for their Enabled states.
    std::string gnssValues() const;
    std::string gnssEnabled() const;
    // Sets the five boxes as given, without running their handlers.
    void setGnss(const std::string& values, const std::string& enabled);

    sim::SimulatedPlatform bus;
    sim::SimulatedUnit* unit = nullptr;
    std::unique_ptr<handlers_test::WiredWindow> form;
};

std::vector<ui::CheckBox*> GnssBoxes(window::frmMain& form);

}  // namespace settings_test
