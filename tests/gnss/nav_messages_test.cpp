// Navigation message decoding: real frames field by field, what the window shows and stores, and
// the messages it must leave alone.
#include "gnss_window.h"

#include "gnss/nav_records.h"

namespace gnss_test {
namespace {

// NAV-PVT from the NEO-M8N capture (gpsd), payload 92 bytes:
//   iTOW 291018800 | year 2017 (E1 07) month 7 day 19 | hour 8 min 50 sec 0 | valid 0x37
//   tAcc 3 | nano 799899687 (27 80 AD 2F) | fixType 3 flags 03 flags2 0A numSV 14
//   lon 1386081197 (AD EB 9D 52) | lat -349062263 (89 BB 31 EB) | height 25424 | hMSL 28895 (DF 70 00 00)
const std::string RealNavPvt =
    "30 98 58 11 E1 07 07 13 08 32 00 37"
    "03 00 00 00 27 80 AD 2F 03 03 0A 0E"
    "AD EB 9D 52 89 BB 31 EB 50 63 00 00"
    "DF 70 00 00 6C 04 00 00 42 06 00 00"
    "F6 FF FF FF E4 FF FF FF 26 00 00 00"
    "1E 00 00 00 AA 05 30 00 E5 00 00 00"
    "68 5F 0D 00 91 00 00 E0 AC 4C 22 00"
    "00 E0 00 E0 00 00 00 80";

// NAV-CLOCK from the ZED-F9R capture (gpsd), payload 20 bytes:
//   iTOW 515666000 | clkB 816376 | clkD 367 (6F 01 00 00) | tAcc 1 | fAcc 355
const std::string RealNavClock = "50 70 BC 1E F8 74 0C 00 6F 01 00 00 01 00 00 00 63 01 00 00";

// A NAV-PVT payload with the fields the window reads; everything else 0.
std::vector<std::uint8_t> pvtPayload(int year, int month, int day, int hour, int min, int sec, int valid,
                                     std::int32_t nano, std::int32_t lon, std::int32_t lat, std::int32_t hMSL)
{
    // The full payload length, so every offset below fits; PutLe throws on one that does not.
    // Negative coordinates keep their two's complement bytes.
    std::vector<std::uint8_t> p(92, 0);
    PutLe(p, 4, year, 2);
    PutLe(p, 6, month, 1);
    PutLe(p, 7, day, 1);
    PutLe(p, 8, hour, 1);
    PutLe(p, 9, min, 1);
    PutLe(p, 10, sec, 1);
    PutLe(p, 11, valid, 1);
    PutLe(p, 16, nano, 4);
    PutLe(p, 24, lon, 4);
    PutLe(p, 28, lat, 4);
    PutLe(p, 36, hMSL, 4);
    return p;
}

// Takes a copy, so the caller's payload stays whole for the next length. Only the length changes:
// a count inside the payload still announces what it did before.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> payload, std::size_t length)
{
    payload.resize(length);
    return payload;
}

TEST(NavDecoders, RealNavPvtFieldByField)
{
    const auto payload = Hex(RealNavPvt);
    const auto pvt = gnss::DecodeNavPvt(payload);
    // Stops the test here if decoding failed, since the lines below read through the result.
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
    // The top bit of this field is set, so reading it as unsigned would give a large positive
    // number.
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
    // The drift takes bytes 8 to 11, so 12 bytes are enough even though the two fields after it
    // are gone.
    EXPECT_TRUE(gnss::DecodeNavClock(cut(payload, 12)));
    EXPECT_FALSE(gnss::DecodeNavClock(cut(payload, 11)));
}

TEST(NavDecoders, NavSatNeedsRoomForEveryBlockItAnnounces)
{
    // An 8-byte header and three 12-byte blocks, 44 bytes in all. Block 2 starts at 8 + 24 = 32,
    // which puts its cno at byte 34, its elevation at 35 and its flags at 40.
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
    // Five bytes end just before byte 5, which holds the block count.
    EXPECT_FALSE(gnss::DecodeNavSat(cut(payload, 5)));
    EXPECT_FALSE(gnss::DecodeNavSat(cut(payload, 8)));  // still announces 3
    // A header alone is valid once it announces no blocks.
    payload.resize(8);
    payload[5] = 0;
    EXPECT_TRUE(gnss::DecodeNavSat(payload));
}

TEST_F(GnssWindow, RealNavPvtShowsPositionAndTime)
{
    deliver(0x01, 0x07, Hex(RealNavPvt));
    EXPECT_DOUBLE_EQ(form.state.Latitude, -349062263 * 1e-7);
    EXPECT_DOUBLE_EQ(form.state.Longitude, 1386081197 * 1e-7);
    EXPECT_DOUBLE_EQ(form.state.AltitudeMetres, 28895 * 0.001);
    EXPECT_TRUE(form.state.PositionValid);
    // Rounded for display: 138.6081197 degrees becomes 138.608120 and 28.895 m becomes 29. The
    // state checked above keeps the unrounded values.
    EXPECT_EQ(form.GPSposition.Caption(), " -34.906226, 138.608120, 29");
    EXPECT_EQ(form.UTC.Caption(), " 2017.07.19 08:50:00");
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_TRUE(handled[0].actedOn);
}

TEST_F(GnssWindow, TruncatedCopiesOfRealFramesAreIgnored)
{
    // Armed, and the cut NAV-PVT still holds its valid byte 0x37 at offset 11, so only its length
    // keeps the clock from being set.
    form.state.SetClockArmed = true;
    deliver(0x01, 0x07, cut(Hex(RealNavPvt), 39));
    deliver(0x01, 0x22, cut(Hex(RealNavClock), 11));
    EXPECT_EQ(form.GPSposition.Caption(), "");
    EXPECT_EQ(form.UTC.Caption(), "");
    EXPECT_FALSE(form.state.PositionValid);
    EXPECT_EQ(form.state.Latitude, 0);
    EXPECT_EQ(form.state.ClockDrift, 0);
    EXPECT_TRUE(os.clockSettings.empty());
    // deliver builds a correct frame around each cut payload, so both reach the window and are
    // turned down there, not in the parser.
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_FALSE(handled[0].actedOn);
    EXPECT_FALSE(handled[1].actedOn);
    EXPECT_EQ(yields, 0);
}

TEST_F(GnssWindow, ShortFrameIsNotFilledUpFromTheEarlierPayload)
{
    // The buffer still holds a whole NAV-PVT; a later 12-byte one must not borrow its position.
    deliver(0x01, 0x07, Hex(RealNavPvt));
    // Cleared so that a position written again from old bytes would be seen.
    form.GPSposition.Caption("");
    // Twelve bytes hold a complete date, time and valid byte for 2020, but no position. Neither
    // part may be used.
    deliver(0x01, 0x07, cut(pvtPayload(2020, 1, 1, 0, 0, 0, 0x07, 0, 0, 0, 0), 12));
    EXPECT_EQ(form.GPSposition.Caption(), "");
    EXPECT_EQ(form.UTC.Caption(), " 2017.07.19 08:50:00");
}

// Coordinates are in units of 1e-7 degree and the height is in millimetres, as in the message.
struct PositionCase {
    std::int32_t lat, lon, hMSL;
    char separator;
    const char* caption;
};

TEST_F(GnssWindow, PositionCaption)
{
    // Heights round to whole metres: 600 mm gives 1, -12345 gives -12, 408500 gives 408 and 409500
    // gives 410. The separator changes the decimals only; the commas between the three values
    // stay.
    const PositionCase cases[] = {
        {10000000, -10000000, 600, '.', " 1.000000, -1.000000, 1"},
        {10000000, -10000000, 600, ',', " 1,000000, -1,000000, 1"},
        {0, 0, 0, '.', " 0.000000, 0.000000, 0"},
        {-900000000, 1800000000, -12345, '.', " -90.000000, 180.000000, -12"},
        {473768870, 85416940, 408500, ',', " 47,376887, 8,541694, 408"},  // 408.5 m: ties to even
        {473768870, 85416940, 409500, '.', " 47.376887, 8.541694, 410"},
    };
    for (const PositionCase& c : cases) {
        // Set before the frame, because the caption is made when the frame arrives.
        form.runtime().DecimalSeparator = c.separator;
        // pvtPayload takes longitude before latitude, the reverse of PositionCase.
        deliver(0x01, 0x07, pvtPayload(2024, 1, 1, 0, 0, 0, 0x07, 0, c.lon, c.lat, c.hMSL));
        EXPECT_EQ(form.GPSposition.Caption(), c.caption);
    }
    form.runtime().DecimalSeparator = '.';
    deliver(0x01, 0x07, pvtPayload(2024, 1, 1, 0, 0, 0, 0x07, 0, -10000000, 10000000, 600));
    EXPECT_DOUBLE_EQ(form.state.Latitude, 1);
    EXPECT_DOUBLE_EQ(form.state.Longitude, -1);
    EXPECT_DOUBLE_EQ(form.state.AltitudeMetres, 0.6);
}

TEST_F(GnssWindow, UtcCaptionOnlyWithAllThreeValidBits)
{
    const struct {
        int valid;
        const char* caption;
    } cases[] = {
        {0x07, " 2000.04.02 09:05:07"}, {0x37, " 2000.04.02 09:05:07"}, {0xFF, " 2000.04.02 09:05:07"},
        {0x03, " Unknown"},             {0x05, " Unknown"},             {0x06, " Unknown"},
        {0x00, " Unknown"},             {0xF8, " Unknown"},
    };
    for (const auto& c : cases) {
        // Cleared each time, so the check below proves that this frame wrote the position, even
        // when its time is not valid.
        form.GPSposition.Caption("");
        deliver(0x01, 0x07, pvtPayload(2000, 4, 2, 9, 5, 7, c.valid, 0, 0, 10000000, 0));
        EXPECT_EQ(form.UTC.Caption(), c.caption) << "valid " << c.valid;
        EXPECT_EQ(form.GPSposition.Caption(), " 1.000000, 0.000000, 0") << "valid " << c.valid;
    }
    // The year is not cut to four digits, and second 60, a leap second, is shown as it came.
    deliver(0x01, 0x07, pvtPayload(12345, 12, 31, 23, 59, 60, 0x07, 0, 0, 0, 0));
    EXPECT_EQ(form.UTC.Caption(), " 12345.12.31 23:59:60");
}

TEST_F(GnssWindow, PvtYieldsAfterThePositionAndAfterTheTime)
{
    std::vector<std::string> seen;
    // Takes a snapshot at each yield, which shows the order in which the window changes. It must
    // be in place before the first frame.
    onYield([&] {
        seen.push_back(form.GPSposition.Caption() + "|" + form.UTC.Caption() + "|" +
                       (form.state.PositionValid ? "valid" : "-"));
    });
    deliver(0x01, 0x07, pvtPayload(2000, 4, 2, 9, 5, 7, 0x07, 0, 0, 0, 0));
    // Valid 0x03 gives this frame one yield instead of two. At that yield the new longitude is
    // shown beside the old time.
    deliver(0x01, 0x07, pvtPayload(2000, 4, 2, 9, 5, 8, 0x03, 0, 10000000, 0, 0));
    const std::vector<std::string> expected = {
        " 0.000000, 0.000000, 0||-",
        " 0.000000, 0.000000, 0| 2000.04.02 09:05:07|valid",
        " 0.000000, 1.000000, 0| 2000.04.02 09:05:07|valid",  // no yield after " Unknown"
    };
    // Comparing the whole list also fixes the number of yields. PositionValid is still false at
    // the first yield and true at the second, so it is set between them.
    EXPECT_EQ(seen, expected);
}

TEST_F(GnssWindow, NavClockStoresTheDrift)
{
    std::vector<std::uint8_t> payload(20, 0);
    // The drift is signed: -123 is written as 85 FF FF FF and must come back negative.
    PutLe(payload, 8, -123, 4);
    deliver(0x01, 0x22, payload);
    EXPECT_EQ(form.state.ClockDrift, -123);
    deliver(0x01, 0x22, Hex(RealNavClock));
    EXPECT_EQ(form.state.ClockDrift, 367);
    EXPECT_EQ(yields, 0);
}

TEST_F(GnssWindow, OtherMessagesChangeNothing)
{
    // Armed, with payloads that would be accepted under the right class and ID, so a message sent
    // to the wrong handler would leave a trace.
    form.state.SetClockArmed = true;
    const std::vector<std::uint8_t> payload = pvtPayload(2000, 4, 2, 9, 5, 7, 0x07, 0, 10000000, 10000000, 1000);
    std::vector<std::uint8_t> satPayload(8 + 12, 0);
    satPayload[5] = 1;
    satPayload[8 + 2] = 40;
    satPayload[8 + 3] = 30;
    // Marks the satellite as used, so a wrongly accepted payload would raise SatellitesUsed above
    // 0.
    satPayload[8 + 8] = 0x08;
    // Near misses: a known class with another ID, a known ID with another class, and 0x81 0x35,
    // which differs from NAV-SAT in the top bit of the class.
    const std::pair<std::uint8_t, std::uint8_t> others[] = {
        {0x01, 0x06}, {0x01, 0x20}, {0x01, 0x21}, {0x01, 0x30}, {0x01, 0x00}, {0x02, 0x07},
        {0x02, 0x22}, {0x02, 0x35}, {0x00, 0x07}, {0x81, 0x35}, {0x0A, 0x04}, {0xF0, 0x00},
    };
    for (const auto& [msgClass, msgId] : others) {
        deliver(msgClass, msgId, payload);
        deliver(msgClass, msgId, satPayload);
    }
    // Twelve pairs with two payloads each make 24 frames. All of them reach the window, so the
    // unchanged state below is not due to frames lost on the way.
    EXPECT_EQ(handled.size(), 2 * std::size(others));
    for (const HandledFrame& frame : handled)
        EXPECT_FALSE(frame.actedOn);
    EXPECT_EQ(form.GPSposition.Caption(), "");
    EXPECT_EQ(form.UTC.Caption(), "");
    EXPECT_FALSE(form.state.PositionValid);
    EXPECT_EQ(form.state.Latitude, 0);
    EXPECT_EQ(form.state.ClockDrift, 0);
    EXPECT_EQ(form.state.SatellitesUsed, 0);
    EXPECT_EQ(form.Sat(0).Height(), 0);
    EXPECT_TRUE(os.clockSettings.empty());
    EXPECT_EQ(yields, 0);
}

}  // namespace
}  // namespace gnss_test
