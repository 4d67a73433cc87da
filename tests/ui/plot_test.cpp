// Where a plot's columns land, in pixel rows, without painting: the scale's ends, values off the scale,
// a flat line and columns without values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/form.h"
#include "ui/plot.h"

namespace {

// One value on a scale and the pixel row expected for it, counted from 0 at the top.
struct RowCase {
    const char* legend;
    double value, yMin, yMax;
    int heightPixels;
    int row;
};

TEST(PlotRowTest, MapsTheScaleOntoTheRowsTopDown)
{
    // For -0.5 on a scale of -1 to 1, the value lies 1.5 / 2 = 0.75 of the way down; with 21 rows
    // the last is 20, and 0.75 * 20 = 15. With no rows at all the result is still 0, not -1.
    const RowCase cases[] = {
        {"the top of the scale is row 0", 10, 0, 10, 101, 0},
        {"the bottom is the last row", 0, 0, 10, 101, 100},
        {"the middle", 5, 0, 10, 101, 50},
        {"above the scale: clamped to the top", 11, 0, 10, 101, 0},
        {"below the scale: clamped to the bottom", -3, 0, 10, 101, 100},
        {"a negative scale", -0.5, -1, 1, 21, 15},
        {"an empty scale: the bottom", 3, 2, 2, 10, 9},
        {"not a number: the bottom", std::numeric_limits<double>::quiet_NaN(), 0, 10, 10, 9},
        {"one row", 7, 0, 10, 1, 0},
        {"no rows", 7, 0, 10, 0, 0},
    };
    for (const RowCase& c : cases)
        EXPECT_EQ(ui::PlotRow(c.value, c.yMin, c.yMax, c.heightPixels), c.row) << c.legend;
}

TEST(PlotMarkTest, EachColumnSpansItsMinimumToItsMaximum)
{
    ui::Form form("plot", 3000, 3000, {"MS Sans Serif", 8.25});
    ui::ControlRow row;
    row.name = "plot";
    ui::Plot plot(form, row);
    plot.scale(0, 10);
    // Minimum, maximum and whether the column holds a value; the empty braces leave a column
    // without one.
    plot.columns({{2, 8, true}, {5, 5, true}, {}, {-20, 30, true}});

    // Top row first: the maximum 8 lies at (10 - 8) / 10 * 100 = 20, the minimum 2 at 80.
    EXPECT_EQ(plot.mark(0, 101), (ui::PlotMark{20, 80}));
    EXPECT_EQ(plot.mark(1, 101), (ui::PlotMark{50, 50})) << "a flat column is one pixel high";
    EXPECT_EQ(plot.mark(2, 101), std::nullopt) << "nothing recorded: no mark";
    EXPECT_EQ(plot.mark(3, 101), (ui::PlotMark{0, 100, true, true})) << "off both ends: the whole height, clipped";
    EXPECT_EQ(plot.mark(4, 101), std::nullopt) << "past the last column";
}

}  // namespace
