/*
 * Builds the signal chart from control arrays and redraws it from each satellite message. The
 * elements must be loaded before the layout, which sets the bars' positions and widths; updates
 * then change little more than heights and tops. An update fills bars from the left in block
 * order, adds up their levels, empties the remaining bars and derives the average bar from the
 * sum. Count and mean stay in form.state, and accessible values and a summary carry the same
 * readings in words.
 */
#include "handlers/satellite_chart.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "window/main_window.h"
#include "text/number_text.h"

namespace handlers {

namespace {

constexpr float FullScaleDbHz = 60;
// An empty bar waits just above the bottom edge.
constexpr double EmptyBarTop = 0.95;

float pixelTwips(const window::frmMain& form)
{
    return static_cast<float>(form.runtime().TwipsPerPixelX);
}

void emptyBar(ui::Shape& bar, float pictureHeight)
{
    bar.Height(0);
    bar.Top(static_cast<float>(EmptyBarTop * pictureHeight));
    bar.AccessibleValue(std::nullopt);
}

// to_chars writes no terminating zero, so the string is built from the start and end pointers.
// Eight characters are ample for the bar numbers, counts and levels passed here.
std::string decimal(int value)
{
    char digits[8];
    return {digits, std::to_chars(digits, digits + sizeof digits, value).ptr};
}

// Clamped before the cast, since converting a double outside the target's range is undefined.
std::uint8_t clampedComponent(double value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
}

}  // namespace

void CreateSatelliteChartElements(window::frmMain& form)
{
    // Loading starts at the present count, so elements that already exist are not loaded twice.
    // The labels follow the count of the lines, so the two arrays must grow together.
    for (int i = form.Sat.Count(); i < SatelliteBarCount; ++i)
        form.Sat.Load(i);
    for (int i = form.CNoLine.Count(); i < GridLineCount; ++i) {
        form.CNoLine.Load(i);
        form.CNoLbl.Load(i);
    }
}

void LayOutSatelliteChart(window::frmMain& form)
{
    auto& s = form.state;
    const float W = form.PicSat.Width();
    const float SH = form.PicSat.ScaleHeight();
    const float H = form.PicSat.Height();
    const float pixel = pixelTwips(form);

    // A whole number of pixels per bar: 34 pitches span the chart (32 bars, two for the average bar).
    const float pitchPixels = W / pixel / 34;
    // With W = 5200 and 15 twips to the pixel, 10.2 pixels round to 10, so the pitch is 150 and
    // the bar width 135. The missing pixel is the gap between neighbours.
    s.BarPitch = static_cast<float>(text::RoundHalfEven(text::RoundHalfEven(pitchPixels) * pixel));
    s.BarWidth = s.BarPitch - pixel;

    for (int i = 0; i < GridLineCount; ++i) {
        ui::Line& line = form.CNoLine(i);
        line.BorderColor(GridLineColor);
        // Measured from label 0 for every line, so that all of them start at the same place, clear
        // of the labels.
        line.X1(static_cast<float>(1.4 * form.CNoLbl(0).Width()));
        line.X2(W);
        // Y grows downwards: the line for 10 lies at 5/6 of SH and the line for 50 at 1/6.
        const float y = SH - SH * static_cast<float>(i + 1) / 6;
        line.Y1(y);
        line.Y2(y);
        line.Visible(true);

        ui::Label& label = form.CNoLbl(i);
        label.Top(line.Y1() - label.Height() / 2);
        label.Left(pixel);
        label.Caption(decimal(10 * (i + 1)));
        label.Visible(true);
        label.ZOrder();
    }
    form.CNoLbl(0).Left(0);

    for (int i = 0; i < SatelliteBarCount; ++i) {
        ui::Shape& bar = form.Sat(i);
        // The two pitches left free hold the average bar: at a pitch of 150 bar 0 starts at 300,
        // while the average bar ends near 218.
        bar.Left(static_cast<float>(i + 2) * s.BarPitch);
        bar.Width(s.BarWidth);
        bar.Visible(true);
        emptyBar(bar, H);
        bar.ZOrder();
        bar.FillColor(SatelliteBarColor);
        bar.BorderColor(SatelliteBarColor);
        bar.AccessibleName("Satellite " + decimal(i + 1));
    }
    form.Sat_average.AccessibleName("Average");
    form.PicSat.AccessibleDescription(SatelliteChartSummary(0, 0));

    form.Sat_average.Left(pixel);
    form.Sat_average.Width(static_cast<float>(1.5 * s.BarWidth));
    form.Sat_average.Height(0);
}

void UpdateSatelliteChart(window::frmMain& form, const gnss::NavSat& sat)
{
    auto& s = form.state;
    // Counts the bars filled, not the blocks read, so the bars stay packed to the left and a bar's
    // number does not identify a satellite.
    std::int16_t n = 0;
    s.AverageCno = 0;  // the running sum until the mean replaces it

    for (std::size_t k = 0; k < sat.numSvs; ++k) {
        const gnss::NavSatBlock& block = sat.blocks[k];
        // The test on n keeps Sat(n) within the array; satellites beyond the limit are neither
        // drawn nor averaged.
        if (block.cno > 0 && block.elev > 0 && block.svUsed() && n < SatelliteBarCount) {
            const float H = form.PicSat.Height();
            ui::Shape& bar = form.Sat(n);
            // With H = 3000 a level of 42 gives a height of 2100 and a top of 900, so the bar
            // stands on the bottom edge.
            bar.Height(static_cast<float>(block.cno) * H / FullScaleDbHz);
            bar.Top(static_cast<float>(text::RoundHalfEven(static_cast<double>(H) - bar.Height())));
            bar.AccessibleValue(block.cno);
            ++n;
            s.AverageCno = static_cast<std::int16_t>(s.AverageCno + block.cno);
        }
        // A handler that runs here finds the chart half updated: new bars on the left, the
        // previous message's on the right, and a sum in AverageCno.
        form.runtime().DoEvents();
    }

    for (int k = n; k < SatelliteBarCount; ++k) {
        ui::Shape& bar = form.Sat(k);
        // A bar reading exactly 1.0 is left alone, but it stands for no satellite.
        if (bar.Height() != 1.0f)
            emptyBar(bar, form.PicSat.Height());
        bar.AccessibleValue(std::nullopt);
    }
    form.runtime().DoEvents();

    s.SatellitesUsed = n;
    const float H = form.PicSat.Height();
    if (n == 0) {
        form.Sat_average.Height(0);
        form.Sat_average.AccessibleValue(std::nullopt);
    } else {
        // Taken out first because AverageCno is overwritten with the mean below. Levels 30, 40 and
        // 50 with H = 3000 give a sum of 120, a bar height of 2000 and a mean of 40.
        const double sum = s.AverageCno;
        const auto quotient = static_cast<float>(sum * H / (n * static_cast<double>(FullScaleDbHz)));
        form.Sat_average.Height(static_cast<float>(text::RoundHalfEven(quotient)));
        s.AverageCno = static_cast<std::int16_t>(text::RoundHalfEven(sum / n));
        const ui::Color colour = AverageBarColor(s.AverageCno);
        form.Sat_average.FillColor(colour);
        form.Sat_average.BorderColor(colour);
        form.Sat_average.AccessibleValue(s.AverageCno);
    }
    // Follows both branches because the top depends on the height just set; an empty bar ends up
    // on the bottom edge.
    form.Sat_average.Top(H - form.Sat_average.Height());
    form.PicSat.AccessibleDescription(SatelliteChartSummary(n, s.AverageCno));
}

void ClearSatelliteBars(window::frmMain& form)
{
    for (int i = 0; i < SatelliteBarCount; ++i) {
        ui::Shape& bar = form.Sat(i);
        bar.Visible(true);
        emptyBar(bar, form.PicSat.Height());
    }
    form.PicSat.AccessibleDescription(SatelliteChartSummary(0, 0));
}

std::string SatelliteChartSummary(int satellitesUsed, int averageCno)
{
    if (satellitesUsed == 0)
        return "No satellites used";
    return decimal(satellitesUsed) + (satellitesUsed == 1 ? " satellite" : " satellites") + " used, average "
           + decimal(averageCno) + " dB-Hz";
}

ui::Color AverageBarColor(std::int16_t averageCno)
{
    // A mean of 10 gives green 0 and red 500, clamped to 255; 45 gives green 500 and red 0. At 27
    // green is 243 and red 257, which is close to yellow. Means outside that span stay pure red or
    // pure green through the clamp.
    const double green = text::RoundHalfEven((averageCno - 10) / 35.0 * 500);
    const double red = 500 - green;  // from the green before it is clamped
    return ui::Color{clampedComponent(red), clampedComponent(green), 0};
}

}  // namespace handlers
