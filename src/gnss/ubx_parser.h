// UBX framing of the receiver's byte stream, one byte at a time. The parser holds its whole state, so
// a frame may be spread over any number of input reports and reads.
#pragma once

#include <array>
#include <cstdint>

#include "gnss/nav_records.h"
#include "gnss/ubx_fields.h"

namespace gnss {

// What the parser waits for next.
enum class UbxAwaiting : std::uint8_t {
    FirstSync,   // 0xB5
    SecondSync,  // 0x62
    Class,
    Id,
    LengthLow,
    LengthHigh,
    Payload,
    CkA,
    CkB,
};

inline constexpr std::uint8_t UbxSync1 = 0xB5;
inline constexpr std::uint8_t UbxSync2 = 0x62;

// A frame that passed its checksum, valid while the parser takes no further byte.
struct UbxFrame {
    std::uint8_t msgClass = 0;
    std::uint8_t msgId = 0;
    Payload payload;
};

// UBX frame as it arrives (multi-byte fields little-endian):
//   offset 0      1  0xB5
//   offset 1      1  0x62
//   offset 2      1  class
//   offset 3      1  id
//   offset 4      2  payload length N
//   offset 6      N  payload
//   offset 6 + N  1  CK_A
//   offset 7 + N  1  CK_B
// The checksum (8-bit Fletcher) runs over offsets 2 to 5 + N.
class UbxParser {
public:
    // The longest payload a frame may declare: that of the longest message acted on, NAV-SAT with 255
    // satellites. A header claiming more is dropped at its length and the hunt for 0xB5 resumes with the
    // next byte, so a false or hostile length hides at most one longest frame, MaxPayload + 8 bytes, of
    // stream.
    static constexpr std::size_t MaxPayload = NavSatMaxPayloadLength;

    // Consumes one stream byte; on the byte that completes a frame whose checksum passes, calls
    // onFrame(const UbxFrame&) before it returns to hunting for 0xB5 (awaiting() is still CkB then).
    template <typename OnFrame>
    void push(std::uint8_t byte, OnFrame&& onFrame);

    // Hunts for a frame start again, dropping a frame in progress: on every open of a unit, so that a
    // frame cut off by an unplug or a switch never swallows the start of the next unit's stream.
    void reset() { awaiting_ = UbxAwaiting::FirstSync; }
    UbxAwaiting awaiting() const { return awaiting_; }

private:
    void checksum(std::uint8_t byte)
    {
        ckA_ = static_cast<std::uint8_t>(ckA_ + byte);
        ckB_ = static_cast<std::uint8_t>(ckB_ + ckA_);
    }
    // Every state but FirstSync and Payload.
    template <typename OnFrame>
    void pushHeaderOrChecksum(std::uint8_t byte, OnFrame&& onFrame);

    UbxAwaiting awaiting_ = UbxAwaiting::FirstSync;
    std::uint8_t msgClass_ = 0;
    std::uint8_t msgId_ = 0;
    std::uint16_t length_ = 0;
    std::uint16_t index_ = 0;
    std::uint8_t ckA_ = 0;
    std::uint8_t ckB_ = 0;
    std::array<std::uint8_t, MaxPayload> payload_{};
};

template <typename OnFrame>
void UbxParser::push(std::uint8_t byte, OnFrame&& onFrame)
{
    // Nearly every byte is either hunted through between frames or stored into a payload. Those two
    // states are tested first, as plain branches that predict well, before the dispatch over the rest.
    if (awaiting_ == UbxAwaiting::FirstSync) {
        if (byte == UbxSync1)
            awaiting_ = UbxAwaiting::SecondSync;
        return;
    }
    if (awaiting_ == UbxAwaiting::Payload) {
        checksum(byte);
        payload_[index_] = byte;
        ++index_;
        if (index_ == length_)
            awaiting_ = UbxAwaiting::CkA;
        return;
    }
    pushHeaderOrChecksum(byte, onFrame);
}

template <typename OnFrame>
void UbxParser::pushHeaderOrChecksum(std::uint8_t byte, OnFrame&& onFrame)
{
    // Class and id 0xFF never start a real message; they mark runs of idle bytes.
    constexpr std::uint8_t RefusedHeaderByte = 0xFF;
    switch (awaiting_) {
    case UbxAwaiting::SecondSync:
        // A second 0xB5 here is consumed, not taken as a new frame start.
        if (byte == UbxSync2) {
            ckA_ = 0;
            ckB_ = 0;
            awaiting_ = UbxAwaiting::Class;
        } else {
            awaiting_ = UbxAwaiting::FirstSync;
        }
        return;
    case UbxAwaiting::Class:
    case UbxAwaiting::Id:
        if (byte == RefusedHeaderByte) {
            awaiting_ = UbxAwaiting::FirstSync;
            return;
        }
        checksum(byte);
        if (awaiting_ == UbxAwaiting::Class) {
            msgClass_ = byte;
            awaiting_ = UbxAwaiting::Id;
        } else {
            msgId_ = byte;
            awaiting_ = UbxAwaiting::LengthLow;
        }
        return;
    case UbxAwaiting::LengthLow:
        checksum(byte);
        length_ = byte;
        awaiting_ = UbxAwaiting::LengthHigh;
        return;
    case UbxAwaiting::LengthHigh:
        if (byte * 256u + length_ > MaxPayload) {
            awaiting_ = UbxAwaiting::FirstSync;
            return;
        }
        checksum(byte);
        length_ = static_cast<std::uint16_t>(byte * 256 + length_);
        index_ = 0;
        awaiting_ = length_ == 0 ? UbxAwaiting::CkA : UbxAwaiting::Payload;
        return;
    case UbxAwaiting::CkA:
        awaiting_ = byte == ckA_ ? UbxAwaiting::CkB : UbxAwaiting::FirstSync;
        return;
    case UbxAwaiting::CkB:
        // The handler runs with the state still at CkB and the frame in place.
        if (byte == ckB_)
            onFrame(UbxFrame{msgClass_, msgId_, Payload(payload_.data(), length_)});
        awaiting_ = UbxAwaiting::FirstSync;
        return;
    case UbxAwaiting::FirstSync:
    case UbxAwaiting::Payload:
        return;  // handled in push
    }
}

}  // namespace gnss
