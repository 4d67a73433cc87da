// The satellite chart: its layout, the bars and the average bar drawn from NAV-SAT, and the emptying.
#include "gnss_window.h"

#include "handlers/satellite_chart.h"

namespace gnss_test {
namespace {

using handlers::AverageBarColor;

struct Sv {
    std::uint8_t cno;
    std::int8_t elev = 30;
    bool used = true;
};

// A NAV-SAT payload with one block per satellite (gnssId 0, svId k + 1).
std::vector<std::uint8_t> navSatPayload(const std::vector<Sv>& satellites)
{
    std::vector<std::uint8_t> p(8 + 12 * satellites.size(), 0);
    p[4] = 1;
    p[5] = static_cast<std::uint8_t>(satellites.size());
    for (std::size_t k = 0; k < satellites.size(); ++k) {
        const std::size_t block = 8 + 12 * k;
        p[block + 1] = static_cast<std::uint8_t>(k + 1);
        p[block + 2] = satellites[k].cno;
        p[block + 3] = static_cast<std::uint8_t>(satellites[k].elev);
        p[block + 8] = satellites[k].used ? 0x1F : 0x14;  // quality 7 or 4, healthy
    }
    return p;
}

class SatelliteChart : public GnssWindow {
protected:
    void draw(const std::vector<Sv>& satellites) { deliver(0x01, 0x35, navSatPayload(satellites)); }
    std::vector<float> barHeights(int count)
    {
        std::vector<float> heights;
        for (int i = 0; i < count; ++i)
            heights.push_back(form.Sat(i).Height());
        return heights;
    }
};

TEST_F(SatelliteChart, LayoutOnTheFormsPictureBox)
{
    // PicSat: 4700 x 1500 twips, 15-twip pixels, inner height 1500 - 4 * 15 = 1440.
    EXPECT_EQ(form.state.BarPitch, 135);
    EXPECT_EQ(form.state.BarWidth, 120);
    EXPECT_EQ(form.Sat(0).Left(), 270);
    EXPECT_EQ(form.Sat(31).Left(), 33 * 135);
    for (int i = 0; i < handlers::SatelliteBarCount; ++i) {
        EXPECT_EQ(form.Sat(i).Width(), 120);
        EXPECT_EQ(form.Sat(i).Height(), 0);
        EXPECT_FLOAT_EQ(form.Sat(i).Top(), 1425);
        EXPECT_TRUE(form.Sat(i).Visible());
        EXPECT_EQ(form.Sat(i).FillColor(), (ui::Color{64, 64, 64}));
        EXPECT_EQ(form.Sat(i).BorderColor(), (ui::Color{64, 64, 64}));
    }
    EXPECT_EQ(form.Sat_average.Left(), 15);
    EXPECT_EQ(form.Sat_average.Width(), 180);
    EXPECT_EQ(form.Sat_average.Height(), 0);

    const float labelWidth = form.CNoLbl(0).Width();
    const float labelHeight = form.CNoLbl(0).Height();
    for (int i = 0; i < 5; ++i) {
        const float y = 1440 - 1440 * static_cast<float>(i + 1) / 6;  // 1200, 960, ... 240
        EXPECT_EQ(form.CNoLine(i).Y1(), y);
        EXPECT_EQ(form.CNoLine(i).Y2(), y);
        EXPECT_FLOAT_EQ(form.CNoLine(i).X1(), 1.4f * labelWidth);
        EXPECT_EQ(form.CNoLine(i).X2(), 4700);
        EXPECT_EQ(form.CNoLine(i).BorderColor(), (ui::Color{176, 176, 176}));
        EXPECT_TRUE(form.CNoLine(i).Visible());
        EXPECT_EQ(form.CNoLbl(i).Caption(), std::to_string(10 * (i + 1)));
        EXPECT_EQ(form.CNoLbl(i).Top(), y - labelHeight / 2);
        EXPECT_EQ(form.CNoLbl(i).Left(), i == 0 ? 0 : 15);
        EXPECT_TRUE(form.CNoLbl(i).Visible());
    }
    // Bars over labels over grid lines and the average bar.
    EXPECT_GT(form.Sat(0).zOrder(), form.CNoLbl(4).zOrder());
    EXPECT_GT(form.CNoLbl(0).zOrder(), form.CNoLine(4).zOrder());
    EXPECT_GT(form.CNoLbl(0).zOrder(), form.Sat_average.zOrder());
}

TEST_F(SatelliteChart, PitchIsAWholeNumberOfPixels)
{
    const struct {
        float width;
        int twipsPerPixel;
        float pitch;
    } cases[] = {{4700, 15, 135}, {4700, 12, 144}, {3000, 15, 90}, {6000, 15, 180}, {4700, 20, 140}};
    for (const auto& c : cases) {
        form.PicSat.Width(c.width);
        form.runtime().TwipsPerPixelX = c.twipsPerPixel;
        handlers::LayOutSatelliteChart(form);
        EXPECT_EQ(form.state.BarPitch, c.pitch) << c.width << " / " << c.twipsPerPixel;
        EXPECT_EQ(form.state.BarWidth, c.pitch - static_cast<float>(c.twipsPerPixel));
    }
}

TEST_F(SatelliteChart, BarHeightIsCnoOverSixtyOfTheOuterHeight)
{
    draw({{40}, {60}, {1}, {25}});
    EXPECT_EQ(form.Sat(0).Height(), 1000);
    EXPECT_EQ(form.Sat(0).Top(), 500);
    EXPECT_EQ(form.Sat(1).Height(), 1500);
    EXPECT_EQ(form.Sat(1).Top(), 0);
    EXPECT_EQ(form.Sat(2).Height(), 25);
    EXPECT_EQ(form.Sat(2).Top(), 1475);
    EXPECT_EQ(form.state.SatellitesUsed, 4);
    EXPECT_EQ(form.state.AverageCno, 32);  // 126 / 4 = 31.5, ties to even
    // 126 * 1500 / 240 = 787.5 -> 788
    EXPECT_EQ(form.Sat_average.Height(), 788);
    EXPECT_EQ(form.Sat_average.Top(), 1500 - 788);
}

TEST_F(SatelliteChart, HeightsInSinglePrecisionTopsRounded)
{
    form.PicSat.Height(1000);  // 1000 / 60 is no whole number
    draw({{37}, {41}});
    EXPECT_EQ(form.Sat(0).Height(), 37.0f * 1000.0f / 60.0f);
    EXPECT_EQ(form.Sat(0).Top(), 383);  // 1000 - 616.667
    EXPECT_EQ(form.Sat(1).Top(), 317);  // 1000 - 683.333
    EXPECT_EQ(form.Sat_average.Height(), 650);  // 78 * 1000 / 120
}

TEST_F(SatelliteChart, OnlyUsedSatellitesAboveTheHorizonWithASignalGetBars)
{
    draw({{45, 30, false}, {44, 0}, {0, 40}, {43, -1}, {42, -128}, {41, 1}, {30, 127}});
    EXPECT_EQ(form.state.SatellitesUsed, 2);
    EXPECT_EQ(barHeights(3), (std::vector<float>{41 * 25, 30 * 25, 0}));
    EXPECT_EQ(form.state.AverageCno, 36);  // 35.5, ties to even
}

TEST_F(SatelliteChart, NoSatelliteEmptiesBarsAndKeepsTheAverageColour)
{
    draw({{45}, {45}});
    ASSERT_EQ(form.Sat_average.FillColor(), (ui::Color{0, 255, 0}));
    draw({});
    EXPECT_EQ(form.state.SatellitesUsed, 0);
    EXPECT_EQ(form.state.AverageCno, 0);
    EXPECT_EQ(barHeights(2), (std::vector<float>{0, 0}));
    EXPECT_EQ(form.Sat(0).Top(), 1425);
    EXPECT_EQ(form.Sat_average.Height(), 0);
    EXPECT_EQ(form.Sat_average.Top(), 1500);
    EXPECT_EQ(form.Sat_average.FillColor(), (ui::Color{0, 255, 0}));
    EXPECT_EQ(form.Sat_average.BorderColor(), (ui::Color{0, 255, 0}));
}

TEST_F(SatelliteChart, AtMostThirtyTwoBarsAndTheAverageOfThoseOnly)
{
    std::vector<Sv> forty(32, Sv{30});
    forty.resize(40, Sv{50});  // the eight beyond the 32nd bar would pull the mean up
    draw(forty);
    EXPECT_EQ(form.state.SatellitesUsed, 32);
    EXPECT_EQ(form.state.AverageCno, 30);
    EXPECT_EQ(form.Sat(31).Height(), 750);
    EXPECT_EQ(form.Sat_average.Height(), 750);
}

TEST_F(SatelliteChart, LaterMessageEmptiesTheBarsItNoLongerNeeds)
{
    draw({{40}, {40}, {40}});
    draw({{20}});
    EXPECT_EQ(barHeights(3), (std::vector<float>{500, 0, 0}));
    EXPECT_EQ(form.Sat(2).Top(), 1425);
}

TEST_F(SatelliteChart, BarReadingExactlyOneIsLeftStanding)
{
    form.Sat(5).Height(1.0f);
    form.Sat(5).Top(77);
    form.Sat(6).Height(1.5f);
    draw({{40}});
    EXPECT_EQ(form.Sat(5).Height(), 1.0f);
    EXPECT_EQ(form.Sat(5).Top(), 77);
    EXPECT_EQ(form.Sat(6).Height(), 0);
}

// For assistive tools: each drawn bar and the average carry their C/N0, empty bars none, and the chart
// sums itself up in words.
TEST_F(SatelliteChart, BarsCarryTheirValuesAndTheChartItsSummary)
{
    EXPECT_EQ(form.PicSat.AccessibleDescription(), "No satellites used");
    draw({{37}, {45, 30, false}, {41}, {40}});
    EXPECT_EQ(form.PicSat.AccessibleDescription(), "3 satellites used, average 39 dB-Hz");
    EXPECT_EQ(form.Sat(0).AccessibleName(), "Satellite 1");
    EXPECT_EQ(form.Sat(0).AccessibleValue(), 37);
    EXPECT_EQ(form.Sat(2).AccessibleValue(), 40);
    EXPECT_EQ(form.Sat(3).AccessibleValue(), std::nullopt);
    EXPECT_EQ(form.Sat_average.AccessibleValue(), 39);

    draw({{20}});
    EXPECT_EQ(form.PicSat.AccessibleDescription(), "1 satellite used, average 20 dB-Hz");
    EXPECT_EQ(form.Sat(1).AccessibleValue(), std::nullopt);
    draw({});
    EXPECT_EQ(form.PicSat.AccessibleDescription(), "No satellites used");
    EXPECT_EQ(form.Sat_average.AccessibleValue(), std::nullopt);

    draw({{30}, {30}});
    handlers::ClearSatelliteBars(form);
    EXPECT_EQ(form.PicSat.AccessibleDescription(), "No satellites used");
    EXPECT_EQ(form.Sat(0).AccessibleValue(), std::nullopt);
}

TEST_F(SatelliteChart, AverageColours)
{
    const struct {
        std::vector<Sv> satellites;
        std::int16_t average;
        ui::Color colour;
    } cases[] = {
        {{{30}, {31}}, 30, {214, 255, 0}},             // 30.5 rounds to the even 30
        {{{20}, {21}, {22}}, 21, {255, 157, 0}},       // sum 63
        {{{5}}, 5, {255, 0, 0}},
        {{{45}, {46}}, 46, {0, 255, 0}},
    };
    for (const auto& c : cases) {
        draw(c.satellites);
        EXPECT_EQ(form.state.AverageCno, c.average);
        EXPECT_EQ(form.Sat_average.FillColor(), c.colour) << c.average;
        EXPECT_EQ(form.Sat_average.BorderColor(), c.colour) << c.average;
    }
    // green = R((cno - 10) / 35 * 500), red = 500 - green, each clamped to 0..255
    const std::pair<std::int16_t, ui::Color> table[] = {
        {0, {255, 0, 0}},    {10, {255, 0, 0}},   {20, {255, 143, 0}}, {25, {255, 214, 0}},
        {27, {255, 243, 0}}, {28, {243, 255, 0}}, {30, {214, 255, 0}}, {35, {143, 255, 0}},
        {45, {0, 255, 0}},   {60, {0, 255, 0}},
    };
    for (const auto& [average, colour] : table)
        EXPECT_EQ(AverageBarColor(average), colour) << average;
}

TEST_F(SatelliteChart, YieldsAfterEveryBlockAndOnceMoreWithThePartialSumVisible)
{
    std::vector<int> sums;
    onYield([&] { sums.push_back(form.state.AverageCno); });
    draw({{30}, {0}, {40}});
    EXPECT_EQ(sums, (std::vector<int>{30, 30, 70, 70}));
    EXPECT_EQ(form.state.AverageCno, 35);
}

TEST_F(SatelliteChart, ClearEmptiesAndShowsEveryBarButLeavesTheAverage)
{
    draw({{40}, {40}});
    form.Sat(3).Visible(false);
    handlers::ClearSatelliteBars(form);
    for (int i = 0; i < handlers::SatelliteBarCount; ++i) {
        EXPECT_EQ(form.Sat(i).Height(), 0);
        EXPECT_FLOAT_EQ(form.Sat(i).Top(), 1425);
        EXPECT_TRUE(form.Sat(i).Visible());
    }
    EXPECT_EQ(form.Sat_average.Height(), 1000);
    EXPECT_EQ(form.state.SatellitesUsed, 2);
    EXPECT_EQ(form.state.AverageCno, 40);
}

}  // namespace
}  // namespace gnss_test
