// UBX framing of the receiver's byte stream, one byte at a time. All state lives in AppState, so a
// frame may be spread over any number of input reports and poll ticks.
#pragma once

#include <cstdint>

#include "gnss/nav_records.h"

namespace window {
class frmMain;
}

namespace gnss {

// What the parser waits for next; the values are those AppState::ParserState holds.
enum class UbxAwaiting : std::int16_t {
    FirstSync = 0,   // 0xB5
    SecondSync = 1,  // 0x62
    Class = 2,
    Id = 3,
    LengthLow = 4,
    LengthHigh = 5,
    Payload = 6,
    CkA = 7,
    CkB = 8,
};

inline constexpr std::uint8_t UbxSync1 = 0xB5;
inline constexpr std::uint8_t UbxSync2 = 0x62;

// The longest payload a frame may declare. A header claiming more is dropped at its length and the hunt
// for 0xB5 resumes with the next byte, so a false or hostile length costs at most this many bytes of
// stream instead of up to 32767.
inline constexpr std::int16_t UbxMaxPayloadLength = static_cast<std::int16_t>(NavSatMaxPayloadLength);

// Back to hunting for 0xB5, forgetting any frame in progress: on every open of a unit, so that a frame
// cut off by an unplug or a switch never swallows the start of the next unit's stream.
void ResetUbxParser(window::frmMain& form);
// Consumes one stream byte; calls HandleUbxMessage on the byte that completes a frame whose checksum
// passes, before it returns to hunting for 0xB5.
void ParseUbxByte(window::frmMain& form, std::uint8_t byte);
// One step of the 8-bit Fletcher checksum over ChecksumA and ChecksumB.
void UpdateUbxChecksum(window::frmMain& form, std::uint8_t byte);

}  // namespace gnss
