// The unit's values as a terminal shows them and as JSON carries them: one place for every name and
// field, so the text and the JSON of each command agree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "protocol/configuration_report.h"
#include "protocol/setting_names.h"
#include "unit/navigation.h"
#include "unit/unit_listing.h"
#include "unit/unit_session.h"

namespace ctl {

// ASCII letters in lower case: every enumerated value on the command line is taken in any case.
std::string CaseFolded(std::string text);

// Unit strings for a terminal: control characters (which could move the cursor or recolour the
// screen) become U+FFFD.
std::string TerminalText(const std::string& utf8);

// The setting words every face shares.
using protocol::ConstellationText;
using protocol::DynamicModelName;
using protocol::HertzText;
// Names separated by commas, in any case; "none" alone for no constellation. Nothing for an unknown or
// empty name, and for an empty list.
std::optional<std::uint8_t> ParseConstellations(const std::string& text);
std::optional<std::uint8_t> ParseDynamicModel(const std::string& name);
// A decimal number as a whole ("12.5", "-5", "1e6", "+3"); nothing for anything else, hexadecimal, an
// infinity, NaN and a number beyond a double.
std::optional<double> ParseHertz(const std::string& text);

// The JSON objects, field by field as the manual page lists them.
nlohmann::json ListingJson(const unit::UnitListing& listing);
nlohmann::json StatusJson(const unit::UnitSession& session, const unit::UnitIdentity& identity,
                          const protocol::Configuration& configuration);
nlohmann::json SolutionJson(const unit::NavigationSolution& solution, std::uint8_t statusFlags);

// Aligned "name  value" lines of the same status.
std::string StatusText(const unit::UnitSession& session, const unit::UnitIdentity& identity,
                       const protocol::Configuration& configuration);
// One line: "2024-02-29T00:00:06.000Z  fix 3d  47.3768870 8.5416940 408.2 m  sats 9/14  C/N0 38.2 dBHz".
std::string SolutionText(const unit::NavigationSolution& solution);

}  // namespace ctl
