// Navigation messages in the window: what it shows and stores of real and made frames, and the
// messages it must leave alone.
#include "gnss_window.h"

#include "gnss/nav_records.h"

namespace gnss_test {
namespace {

// A NAV-PVT payload with the fields the window reads; everything else 0.
std::vector<std::uint8_t> pvtPayload(int year, int month, int day, int hour, int min, int sec, int valid,
                                     std::int32_t nano, std::int32_t lon, std::int32_t lat, std::int32_t hMSL)
{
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

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> payload, std::size_t length)
{
    payload.resize(length);
    return payload;
}

TEST_F(GnssWindow, RealNavPvtShowsPositionAndTime)
{
    deliver(0x01, 0x07, Hex(RealNavPvt));
    EXPECT_DOUBLE_EQ(form.state.Latitude, -349062263 * 1e-7);
    EXPECT_DOUBLE_EQ(form.state.Longitude, 1386081197 * 1e-7);
    EXPECT_DOUBLE_EQ(form.state.AltitudeMetres, 28895 * 0.001);
    EXPECT_TRUE(form.state.PositionValid);
    EXPECT_EQ(form.GPSposition.Caption(), " -34.906226, 138.608120, 29");
    EXPECT_EQ(form.UTC.Caption(), " 2017.07.19 08:50:00");
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_TRUE(handled[0].actedOn);
}

TEST_F(GnssWindow, TruncatedCopiesOfRealFramesAreIgnored)
{
    form.state.SetClockArmed = true;
    deliver(0x01, 0x07, cut(Hex(RealNavPvt), 39));
    deliver(0x01, 0x22, cut(Hex(RealNavClock), 11));
    EXPECT_EQ(form.GPSposition.Caption(), "");
    EXPECT_EQ(form.UTC.Caption(), "");
    EXPECT_FALSE(form.state.PositionValid);
    EXPECT_EQ(form.state.Latitude, 0);
    EXPECT_EQ(form.state.ClockDrift, 0);
    EXPECT_TRUE(os.clockSettings.empty());
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_FALSE(handled[0].actedOn);
    EXPECT_FALSE(handled[1].actedOn);
    EXPECT_EQ(yields, 0);
}

TEST_F(GnssWindow, ShortFrameIsNotFilledUpFromTheEarlierPayload)
{
    // The buffer still holds a whole NAV-PVT; a later 12-byte one must not borrow its position.
    deliver(0x01, 0x07, Hex(RealNavPvt));
    form.GPSposition.Caption("");
    deliver(0x01, 0x07, cut(pvtPayload(2020, 1, 1, 0, 0, 0, 0x07, 0, 0, 0, 0), 12));
    EXPECT_EQ(form.GPSposition.Caption(), "");
    EXPECT_EQ(form.UTC.Caption(), " 2017.07.19 08:50:00");
}

struct PositionCase {
    std::int32_t lat, lon, hMSL;
    char separator;
    const char* caption;
};

TEST_F(GnssWindow, PositionCaption)
{
    const PositionCase cases[] = {
        {10000000, -10000000, 600, '.', " 1.000000, -1.000000, 1"},
        {10000000, -10000000, 600, ',', " 1,000000, -1,000000, 1"},
        {0, 0, 0, '.', " 0.000000, 0.000000, 0"},
        {-900000000, 1800000000, -12345, '.', " -90.000000, 180.000000, -12"},
        {473768870, 85416940, 408500, ',', " 47,376887, 8,541694, 408"},  // 408.5 m: ties to even
        {473768870, 85416940, 409500, '.', " 47.376887, 8.541694, 410"},
    };
    for (const PositionCase& c : cases) {
        form.runtime().DecimalSeparator = c.separator;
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
        form.GPSposition.Caption("");
        deliver(0x01, 0x07, pvtPayload(2000, 4, 2, 9, 5, 7, c.valid, 0, 0, 10000000, 0));
        EXPECT_EQ(form.UTC.Caption(), c.caption) << "valid " << c.valid;
        EXPECT_EQ(form.GPSposition.Caption(), " 1.000000, 0.000000, 0") << "valid " << c.valid;
    }
    deliver(0x01, 0x07, pvtPayload(12345, 12, 31, 23, 59, 60, 0x07, 0, 0, 0, 0));
    EXPECT_EQ(form.UTC.Caption(), " 12345.12.31 23:59:60");
}

TEST_F(GnssWindow, PvtYieldsAfterThePositionAndAfterTheTime)
{
    std::vector<std::string> seen;
    onYield([&] {
        seen.push_back(form.GPSposition.Caption() + "|" + form.UTC.Caption() + "|" +
                       (form.state.PositionValid ? "valid" : "-"));
    });
    deliver(0x01, 0x07, pvtPayload(2000, 4, 2, 9, 5, 7, 0x07, 0, 0, 0, 0));
    deliver(0x01, 0x07, pvtPayload(2000, 4, 2, 9, 5, 8, 0x03, 0, 10000000, 0, 0));
    const std::vector<std::string> expected = {
        " 0.000000, 0.000000, 0||-",
        " 0.000000, 0.000000, 0| 2000.04.02 09:05:07|valid",
        " 0.000000, 1.000000, 0| 2000.04.02 09:05:07|valid",  // no yield after " Unknown"
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(GnssWindow, NavClockStoresTheDrift)
{
    std::vector<std::uint8_t> payload(20, 0);
    PutLe(payload, 8, -123, 4);
    deliver(0x01, 0x22, payload);
    EXPECT_EQ(form.state.ClockDrift, -123);
    deliver(0x01, 0x22, Hex(RealNavClock));
    EXPECT_EQ(form.state.ClockDrift, 367);
    EXPECT_EQ(yields, 0);
}

TEST_F(GnssWindow, OtherMessagesChangeNothing)
{
    form.state.SetClockArmed = true;
    const std::vector<std::uint8_t> payload = pvtPayload(2000, 4, 2, 9, 5, 7, 0x07, 0, 10000000, 10000000, 1000);
    std::vector<std::uint8_t> satPayload(8 + 12, 0);
    satPayload[5] = 1;
    satPayload[8 + 2] = 40;
    satPayload[8 + 3] = 30;
    satPayload[8 + 8] = 0x08;
    const std::pair<std::uint8_t, std::uint8_t> others[] = {
        {0x01, 0x06}, {0x01, 0x20}, {0x01, 0x21}, {0x01, 0x30}, {0x01, 0x00}, {0x02, 0x07},
        {0x02, 0x22}, {0x02, 0x35}, {0x00, 0x07}, {0x81, 0x35}, {0x0A, 0x04}, {0xF0, 0x00},
    };
    for (const auto& [msgClass, msgId] : others) {
        deliver(msgClass, msgId, payload);
        deliver(msgClass, msgId, satPayload);
    }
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
