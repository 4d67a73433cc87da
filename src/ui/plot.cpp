/*
 * Maps plot values to pixel rows without painting: Plot::mark picks a column and passes both its
 * ends through PlotRow, which scales, rounds and clamps them.
 */
#include "ui/plot.h"

#include <algorithm>
#include <cmath>

namespace ui {

int PlotRow(double value, double yMin, double yMax, int heightPixels)
{
    if (heightPixels <= 0)
        return 0;
    const int lastRow = heightPixels - 1;
    // Negated so that a NaN limit, like an empty or reversed scale, ends here instead of reaching
    // the division.
    if (!(yMax > yMin) || !std::isfinite(value))
        return lastRow;
    // On a scale of 0 to 10 with 101 rows, 2.5 gives fraction 0.25 and row 75; 12 gives row -20,
    // clamped to 0.
    const double fraction = (value - yMin) / (yMax - yMin);
    const double row = std::round(static_cast<double>(lastRow) * (1.0 - fraction));
    return static_cast<int>(std::clamp(row, 0.0, static_cast<double>(lastRow)));
}

std::optional<PlotMark> Plot::mark(std::size_t column, int heightPixels) const
{
    if (column >= columns_.size() || heightPixels <= 0 || !columns_[column].present)
        return std::nullopt;
    const PlotColumn& values = columns_[column];
    const int top = PlotRow(std::max(values.min, values.max), yMin_, yMax_, heightPixels);
    const int bottom = PlotRow(std::min(values.min, values.max), yMin_, yMax_, heightPixels);
    return PlotMark{top, bottom};
}

}  // namespace ui
