#include "ui/plot.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/form.h"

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
    const double high = std::max(values.min, values.max);
    const double low = std::min(values.min, values.max);
    const int top = PlotRow(high, yMin_, yMax_, heightPixels);
    const int bottom = PlotRow(low, yMin_, yMax_, heightPixels);
    return PlotMark{top, bottom, high > yMax_, low < yMin_};
}

double Plot::valueAt(int row, int heightPixels) const
{
    if (heightPixels <= 1)
        return yMin_;
    return yMax_ - (yMax_ - yMin_) * static_cast<double>(row) / static_cast<double>(heightPixels - 1);
}

void Plot::userSweep(PlotSweep sweep)
{
    set(sweeping_, std::optional<PlotSweep>());
    if (sweep.first > sweep.last)
        std::swap(sweep.first, sweep.last);
    postUser([this, sweep] {
        if (Sweep)
            runtime().runHandler([this, sweep] { Sweep(sweep); });
    });
}

void Plot::userWheel(int column, int notches)
{
    postUser([this, column, notches] {
        if (Wheel)
            runtime().runHandler([this, column, notches] { Wheel(column, notches); });
    });
}

void Plot::userDblClick()
{
    postUser([this] { runtime().runHandler(DblClick); });
}

void Plot::userPointer(int column, int row, int heightPixels)
{
    postUser([this, column, row, heightPixels] {
        pointerColumn_ = column;
        pointerRow_ = row;
        pointerHeight_ = heightPixels;
        runtime().runHandler(PointerMove);
    });
}

}  // namespace ui
