// The output frequency as the unit takes it: the range each firmware accepts and the command that
// carries the value (whole hertz up to 1.04, a 32-bit fraction of a hertz after).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "protocol/command_reports.h"
#include "protocol/firmware.h"

namespace protocol {

// Whole-hertz firmware: 1 to 1,200,000,000 Hz, no fraction. Later firmware: 0.9 Hz up to (not
// including) 1,600,000,001 Hz.
inline constexpr double WholeHertzMin = 1;
inline constexpr double WholeHertzMax = 1200000000;
inline constexpr double FractionalMin = 0.9;
inline constexpr double FractionalLimit = 1600000001;  // exclusive

// Whether this firmware can be set to `hertz`.
bool FrequencyFits(Firmware firmware, double hertz);

// The command setting `hertz` on this firmware, or nothing when the firmware cannot take the value.
std::optional<CommandReport> FrequencyCommand(Firmware firmware, double hertz, std::size_t featureReportLength);

}  // namespace protocol
