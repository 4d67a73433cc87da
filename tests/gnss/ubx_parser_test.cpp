// The UBX parser by itself: the byte it awaits after each byte of a frame, and its reset.
#include <gtest/gtest.h>

#include <optional>

#include "gnss/ubx_bytes.h"
#include "gnss/ubx_parser.h"

namespace gnss_test {
namespace {

using gnss::UbxAwaiting;

// Frames used below (class, id, payload; checksum computed by hand over class to last payload byte):
//   A = B5 62 0A 04 03 00 01 02 03 17 77   class 0A id 04, payload 01 02 03
const std::string A = "B5 62 0A 04 03 00 01 02 03 17 77";

TEST(UbxParser, StateNamesTheByteAwaitedAndTheFrameIsHandedOnBeforeTheReturnToHunting)
{
    gnss::UbxParser parser;
    std::optional<UbxAwaiting> stateDuringHandler;
    std::vector<std::uint8_t> payload;
    const std::vector<std::uint8_t> frame = Hex(A);
    // Entry i is the state once byte i is in. The high length byte (i = 5) and the first two
    // payload bytes lead to Payload; the third completes N = 3 and leads to CkA.
    const UbxAwaiting after[] = {UbxAwaiting::SecondSync, UbxAwaiting::Class,   UbxAwaiting::Id,
                                 UbxAwaiting::LengthLow,  UbxAwaiting::LengthHigh, UbxAwaiting::Payload,
                                 UbxAwaiting::Payload,    UbxAwaiting::Payload, UbxAwaiting::CkA,
                                 UbxAwaiting::CkB,        UbxAwaiting::FirstSync};
    for (std::size_t i = 0; i < frame.size(); ++i) {
        parser.push(frame[i], [&](const gnss::UbxFrame& f) {
            stateDuringHandler = parser.awaiting();
            payload.assign(f.payload.begin(), f.payload.end());
        });
        EXPECT_EQ(parser.awaiting(), after[i]) << "after byte " << i;
    }
    // An empty optional equals no state, so this also fails if the handler was not called.
    EXPECT_EQ(stateDuringHandler, UbxAwaiting::CkB);
    EXPECT_EQ(payload, (std::vector<std::uint8_t>{0x01, 0x02, 0x03}));
}

// Without the reset, B5 62 of the second frame would fill the two payload places still open and 0A
// would fail as CK_A, leaving the count at 0.
TEST(UbxParser, ResetDropsTheFrameInProgress)
{
    gnss::UbxParser parser;
    int frames = 0;
    const auto count = [&](const gnss::UbxFrame&) { ++frames; };
    for (const std::uint8_t b : Hex("B5 62 0A 04 03 00 01"))
        parser.push(b, count);
    parser.reset();
    EXPECT_EQ(parser.awaiting(), UbxAwaiting::FirstSync);
    for (const std::uint8_t b : Hex(A))
        parser.push(b, count);
    EXPECT_EQ(frames, 1);
}

}  // namespace
}  // namespace gnss_test
