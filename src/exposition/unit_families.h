// The families every face gives of a unit's reading: its identity and access, whether it is up, the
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
    bool up = false;  // opened and its configuration read
    std::optional<protocol::Configuration> configuration;
    std::optional<std::uint8_t> statusFlags;  // from a read that returned data
    std::optional<unit::NavigationSolution> solution;
};

UnitReading ReadingOf(const unit::UnitListing& listing);

// tempravox_units, then tempravox_unit_info and the families of the readings.
void WriteUnitFamilies(std::ostream& out, const std::vector<UnitReading>& units);

}  // namespace exposition
