// The families every face gives of a unit's reading: its identity and access, whether it is up (the one
// family that says so: tempravox_up), the
// status flags, the last navigation solution and the configuration read back. A value the reading
// lacks leaves the unit out of that family.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "protocol/configuration_report.h"
#include "protocol/firmware.h"
#include "unit/navigation.h"
#include "unit/unit_listing.h"

namespace exposition {

struct UnitReading {
    std::string serial;  // whole, UTF-8
    protocol::Firmware firmware{};
    unit::OpenProblem openProblem = unit::OpenProblem::None;
    bool attached = true;  // listed now; one listed before and gone is only up 0
    bool up = false;       // open and read: opened, its configuration read, its reports coming
    std::optional<protocol::Configuration> configuration;
    std::optional<std::uint8_t> statusFlags;  // from a read that returned data
    std::optional<unit::NavigationSolution> solution;
};

UnitReading ReadingOf(const unit::UnitListing& listing);

// tempravox_units and tempravox_unit_info of the attached units, tempravox_up of every unit (so that an
// alert sees a unit go), then the families of the attached units' readings.
void WriteUnitFamilies(std::ostream& out, const std::vector<UnitReading>& units);

}  // namespace exposition
