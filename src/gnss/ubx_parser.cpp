#include "gnss/ubx_parser.h"

#include "window/main_window.h"
#include "gnss/nav_messages.h"

namespace gnss {

namespace {

// UBX frame as it arrives (multi-byte fields little-endian):
//   offset 0      1  0xB5
//   offset 1      1  0x62
//   offset 2      1  class
//   offset 3      1  id
//   offset 4      2  payload length N
//   offset 6      N  payload
//   offset 6 + N  1  CK_A
//   offset 7 + N  1  CK_B
// The checksum runs over offsets 2 to 5 + N.

// A frame stores at most UbxMaxPayloadLength payload bytes, well inside UbxPayload.
static_assert(UbxMaxPayloadLength < std::tuple_size_v<decltype(window::AppState::UbxPayload)>);

// Class and id 0xFF never start a real message; they mark runs of idle bytes.
constexpr std::uint8_t RefusedHeaderByte = 0xFF;

void expect(window::AppState& s, UbxAwaiting next)
{
    s.ParserState = static_cast<std::int16_t>(next);
}

}  // namespace

void ResetUbxParser(window::frmMain& form)
{
    expect(form.state, UbxAwaiting::FirstSync);
}

void UpdateUbxChecksum(window::frmMain& form, std::uint8_t byte)
{
    auto& s = form.state;
    s.ChecksumA = static_cast<std::uint8_t>(s.ChecksumA + byte);
    s.ChecksumB = static_cast<std::uint8_t>(s.ChecksumB + s.ChecksumA);
}

void ParseUbxByte(window::frmMain& form, std::uint8_t byte)
{
    auto& s = form.state;
    const auto state = static_cast<UbxAwaiting>(s.ParserState);
    // Nearly every byte is either hunted through between frames or stored into a payload. Those two
    // states are tested first, as plain branches that predict well, before the dispatch over the rest.
    if (state == UbxAwaiting::FirstSync) {
        if (byte == UbxSync1)
            expect(s, UbxAwaiting::SecondSync);
        return;
    }
    if (state == UbxAwaiting::Payload) {
        UpdateUbxChecksum(form, byte);
        s.UbxPayload[static_cast<std::size_t>(s.UbxPayloadIndex)] = byte;
        ++s.UbxPayloadIndex;
        if (s.UbxPayloadIndex == s.UbxPayloadLength)
            expect(s, UbxAwaiting::CkA);
        return;
    }
    switch (state) {
    case UbxAwaiting::SecondSync:
        // A second 0xB5 here is consumed, not taken as a new frame start.
        if (byte == UbxSync2) {
            s.ChecksumA = 0;
            s.ChecksumB = 0;
            expect(s, UbxAwaiting::Class);
        } else {
            expect(s, UbxAwaiting::FirstSync);
        }
        return;
    case UbxAwaiting::Class:
        if (byte == RefusedHeaderByte) {
            expect(s, UbxAwaiting::FirstSync);
            return;
        }
        UpdateUbxChecksum(form, byte);
        s.UbxClass = byte;
        expect(s, UbxAwaiting::Id);
        return;
    case UbxAwaiting::Id:
        if (byte == RefusedHeaderByte) {
            expect(s, UbxAwaiting::FirstSync);
            return;
        }
        UpdateUbxChecksum(form, byte);
        s.UbxId = byte;
        expect(s, UbxAwaiting::LengthLow);
        return;
    case UbxAwaiting::LengthLow:
        UpdateUbxChecksum(form, byte);
        s.UbxPayloadLength = byte;
        expect(s, UbxAwaiting::LengthHigh);
        return;
    case UbxAwaiting::LengthHigh: {
        const int length = byte * 256 + s.UbxPayloadLength;
        if (length > UbxMaxPayloadLength) {
            expect(s, UbxAwaiting::FirstSync);
            return;
        }
        UpdateUbxChecksum(form, byte);
        s.UbxPayloadLength = static_cast<std::int16_t>(length);
        s.UbxPayloadIndex = 0;
        expect(s, s.UbxPayloadLength == 0 ? UbxAwaiting::CkA : UbxAwaiting::Payload);
        return;
    }
    case UbxAwaiting::CkA:
        expect(s, byte == s.ChecksumA ? UbxAwaiting::CkB : UbxAwaiting::FirstSync);
        return;
    case UbxAwaiting::CkB:
        // The handler runs with the state still at CkB and the frame in place; it may yield.
        if (byte == s.ChecksumB)
            HandleUbxMessage(form);
        expect(s, UbxAwaiting::FirstSync);
        return;
    default:
        // FirstSync and Payload are handled above; no other value is ever stored, and one would hunt
        // for a frame start.
        expect(s, UbxAwaiting::FirstSync);
        return;
    }
}

}  // namespace gnss
