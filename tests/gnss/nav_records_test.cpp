// Navigation message decoding: real frames field by field, and the shortest payload each decoder reads.
#include <gtest/gtest.h>

#include "gnss/nav_records.h"
#include "gnss/ubx_bytes.h"

namespace gnss_test {
namespace {

// Decodes whole payloads, checks the fields, then shortens copies of them to find the exact length
// at which each decoder begins to refuse. The shortening helper takes its payload by value, so the
// caller's bytes stay intact for the next cut. Recorded frames serve for the fixed layouts, a
// hand-built one for the layout with repeated blocks.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> payload, std::size_t length)
{
    payload.resize(length);
    return payload;
}

TEST(NavDecoders, RealNavPvtFieldByField)
{
    const auto payload = Hex(RealNavPvt);
    const auto pvt = gnss::DecodeNavPvt(payload);
    ASSERT_TRUE(pvt);
    EXPECT_EQ(pvt->year, 2017);
    EXPECT_EQ(pvt->month, 7);
    EXPECT_EQ(pvt->day, 19);
    EXPECT_EQ(pvt->hour, 8);
    EXPECT_EQ(pvt->min, 50);
    EXPECT_EQ(pvt->sec, 0);
    EXPECT_EQ(pvt->valid, 0x37);
    EXPECT_TRUE(pvt->utcValid());
    EXPECT_EQ(pvt->nano, 799899687);
    EXPECT_EQ(pvt->lon, 1386081197);
    // A negative latitude shows that the four bytes are read as signed: 89 BB 31 EB is 0xEB31BB89.
    EXPECT_EQ(pvt->lat, -349062263);
    EXPECT_EQ(pvt->hMSL, 28895);
    // hMSL ends at offset 40: one byte less cannot be read.
    EXPECT_TRUE(gnss::DecodeNavPvt(cut(payload, 40)));
    EXPECT_FALSE(gnss::DecodeNavPvt(cut(payload, 39)));
}

TEST(NavDecoders, RealNavClockFieldByField)
{
    const auto payload = Hex(RealNavClock);
    const auto clock = gnss::DecodeNavClock(payload);
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->clkD, 367);
    // clkD fills bytes 8 to 11, so 12 bytes are enough although the recorded payload has 20.
    EXPECT_TRUE(gnss::DecodeNavClock(cut(payload, 12)));
    EXPECT_FALSE(gnss::DecodeNavClock(cut(payload, 11)));
}

TEST(NavDecoders, NavSatNeedsRoomForEveryBlockItAnnounces)
{
    // An 8-byte header and three 12-byte blocks make 44 bytes. Byte 5 holds the block count, and
    // block 2 starts at 8 + 24 = 32.
    std::vector<std::uint8_t> payload(8 + 12 * 3, 0);
    payload[5] = 3;
    payload[8 + 24 + 2] = 45;    // block 2 cno
    payload[8 + 24 + 3] = 0xFF;  // block 2 elev -1
    payload[8 + 24 + 8] = 0x0F;  // block 2 flags: svUsed and quality 7
    const auto sat = gnss::DecodeNavSat(payload);
    ASSERT_TRUE(sat);
    EXPECT_EQ(sat->numSvs, 3);
    EXPECT_EQ(sat->blocks[2].cno, 45);
    EXPECT_EQ(sat->blocks[2].elev, -1);
    EXPECT_TRUE(sat->blocks[2].svUsed());
    EXPECT_FALSE(gnss::DecodeNavSat(cut(payload, 8 + 12 * 3 - 1)));
    // Five bytes end just before the count at offset 5, so the count itself cannot be read.
    EXPECT_FALSE(gnss::DecodeNavSat(cut(payload, 5)));
    EXPECT_FALSE(gnss::DecodeNavSat(cut(payload, 8)));  // still announces 3
    // With a count of 0 the bare header is a complete message.
    payload.resize(8);
    payload[5] = 0;
    EXPECT_TRUE(gnss::DecodeNavSat(payload));
}

}  // namespace
}  // namespace gnss_test
