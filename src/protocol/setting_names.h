// The words for a unit's settings that every face shows and takes: constellation and dynamic model
// names, and a frequency in hertz as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "protocol/constellations.h"
#include "protocol/dynamic_model.h"

namespace protocol {

inline constexpr std::pair<const char*, std::uint8_t> ConstellationNames[] = {
    {"gps", GnssMaskGps},         {"sbas", GnssMaskSbas},       {"galileo", GnssMaskGalileo},
    {"beidou", GnssMaskBeiDou},   {"glonass", GnssMaskGlonass},
};

inline constexpr std::pair<const char*, std::uint8_t> DynamicModelNames[] = {
    {"stationary", DynamicModelStationary},
    {"portable", DynamicModelPortable},
    {"airborne", DynamicModelAirborne},
};

// "gps,sbas,galileo"; "none" for no bit.
std::string ConstellationText(std::uint8_t mask);
// "stationary", ...; nothing for a code without a name.
std::optional<std::string> DynamicModelName(std::uint8_t code);
// Shortest text that reads back the same, with a point: "10000000.5".
std::string HertzText(double hertz);

}  // namespace protocol
