// The entries of the list `dynmodel` and the receiver's dynamic platform models behind them.
#pragma once

#include <cstdint>

namespace protocol {

//   ListIndex  entry          UBX dynamic platform model
//   0          "Stationary"   2
//   1          "Portable"     0
//   2          "Airborne"     8 (airborne with less than 4 g)
inline constexpr int ListIndexStationary = 0;
inline constexpr int ListIndexPortable = 1;
inline constexpr int ListIndexAirborne = 2;

inline constexpr std::uint8_t DynamicModelStationary = 2;
inline constexpr std::uint8_t DynamicModelPortable = 0;
inline constexpr std::uint8_t DynamicModelAirborne = 8;

// The code sent for a list position; nothing chosen (-1) sends "Stationary".
inline std::uint8_t DynamicModelFor(int listIndex)
{
    switch (listIndex) {
    case ListIndexPortable:
        return DynamicModelPortable;
    case ListIndexAirborne:
        return DynamicModelAirborne;
    default:
        return DynamicModelStationary;
    }
}

// The entry shown for a code read back: every code without an entry of its own shows as "Stationary".
inline int ListIndexFor(std::uint8_t code)
{
    switch (code) {
    case DynamicModelPortable:
        return ListIndexPortable;
    case DynamicModelAirborne:
        return ListIndexAirborne;
    default:
        return ListIndexStationary;
    }
}

}  // namespace protocol
