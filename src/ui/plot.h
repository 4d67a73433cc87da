// Controls that draw a time series one pixel column at a time: a Plot of a value's range per column
// and a StatusBand of one colour per column. The caller decimates (one column per pixel, each holding
// the minimum and maximum of its stretch of time), so a short excursion stays visible at any span.
// Where each column lands is plain code here, so it is tested without painting; each binding draws it.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "ui/controls.h"

namespace ui {

// One pixel column of a plot: the lowest and highest value in its stretch of time.
struct PlotColumn {
    double min = 0, max = 0;
    bool present = false;  // false: nothing was recorded in this stretch
    friend bool operator==(const PlotColumn&, const PlotColumn&) = default;
};

// The height of the cap a binding draws at the edge a clipped column passed.
inline constexpr int PlotClipCapPixels = 3;

// Pixel rows of one column's mark inside the plot area, top <= bottom, both inclusive; clipped where
// the column's values reach past that edge of the scale (the binding marks the edge in ClipColor).
struct PlotMark {
    int top = 0, bottom = 0;
    bool clippedTop = false, clippedBottom = false;
    friend bool operator==(const PlotMark&, const PlotMark&) = default;
};

// The columns a drag swept, first <= last, both inclusive.
struct PlotSweep {
    int first = 0, last = 0;
    friend bool operator==(const PlotSweep&, const PlotSweep&) = default;
};

class Plot : public Control {
public:
    Plot(Form& form, const ControlRow& row) : Control(form, Kind::Plot, row) {}

    const std::vector<PlotColumn>& columns() const { return columns_; }
    void columns(std::vector<PlotColumn> value)
    {
        columns_ = std::move(value);
        notify();
    }
    // The values at the bottom and the top edge of the area.
    double YMin() const { return yMin_; }
    double YMax() const { return yMax_; }
    void scale(double yMin, double yMax)
    {
        if (yMin_ == yMin && yMax_ == yMax)
            return;
        yMin_ = yMin;
        yMax_ = yMax;
        notify();
    }
    Color ForeColor() const { return foreColor_; }
    void ForeColor(Color value) { set(foreColor_, value); }
    // A colour a column, for a plot of several series; a column beyond them is in ForeColor.
    const std::vector<Color>& columnColors() const { return columnColors_; }
    void columnColors(std::vector<Color> value) { set(columnColors_, value); }
    Color ColumnColor(std::size_t column) const { return column < columnColors_.size() ? columnColors_[column] : foreColor_; }
    Color BackColor() const { return backColor_; }
    void BackColor(Color value) { set(backColor_, value); }
    Color ClipColor() const { return clipColor_; }
    void ClipColor(Color value) { set(clipColor_, value); }
    // Light grid lines, behind the marks: across at these values, and down at these pixel columns.
    const std::vector<double>& valueGrid() const { return valueGrid_; }
    void valueGrid(std::vector<double> values) { set(valueGrid_, values); }
    const std::vector<int>& columnGrid() const { return columnGrid_; }
    void columnGrid(std::vector<int> columns) { set(columnGrid_, columns); }
    Color GridColor() const { return gridColor_; }

    // Where column `column` is marked in an area `heightPixels` high; none for a column without a value.
    // A value off the scale is drawn at the edge it passed, flagged clipped, and a mark is at least one
    // pixel high.
    std::optional<PlotMark> mark(std::size_t column, int heightPixels) const;
    // The value at pixel row `row` of an area `heightPixels` high.
    double valueAt(int row, int heightPixels) const;

    // The pointer, in pixel columns and rows of the area. A drag across columns is a Sweep (shown as a
    // light band while it lasts); the wheel turns by notches (positive: away from the user) over a column.
    std::function<void(PlotSweep)> Sweep;
    std::function<void(int column, int notches)> Wheel;
    std::function<void()> DblClick;
    // The pointer moved over the area (PointerColumn and PointerRow say where), or left it (column -1).
    std::function<void()> PointerMove;
    int PointerColumn() const { return pointerColumn_; }
    int PointerRow() const { return pointerRow_; }
    int PointerHeight() const { return pointerHeight_; }
    const std::optional<PlotSweep>& sweeping() const { return sweeping_; }

    void userSweeping(std::optional<PlotSweep> sweep) { set(sweeping_, sweep); }
    void userSweep(PlotSweep sweep);
    void userWheel(int column, int notches);
    void userDblClick();
    void userPointer(int column, int row, int heightPixels);

private:
    std::vector<PlotColumn> columns_;
    double yMin_ = 0, yMax_ = 1;
    Color foreColor_{0, 0, 160};
    std::vector<Color> columnColors_;
    Color backColor_{255, 255, 255};
    Color clipColor_{0, 0, 0};
    Color gridColor_{225, 225, 225};
    std::vector<double> valueGrid_;
    std::vector<int> columnGrid_;
    std::optional<PlotSweep> sweeping_;
    int pointerColumn_ = -1, pointerRow_ = -1, pointerHeight_ = 0;
};

// The pixel row of `value` in an area `heightPixels` high scaled from yMin (bottom row) to yMax (row 0),
// clamped to the area.
int PlotRow(double value, double yMin, double yMax, int heightPixels);

class StatusBand : public Control {
public:
    StatusBand(Form& form, const ControlRow& row) : Control(form, Kind::StatusBand, row) {}

    // One colour per pixel column, left to right; columns beyond them show the back colour.
    const std::vector<Color>& columns() const { return columns_; }
    void columns(std::vector<Color> value)
    {
        columns_ = std::move(value);
        notify();
    }
    Color BackColor() const { return backColor_; }
    void BackColor(Color value) { set(backColor_, value); }

private:
    std::vector<Color> columns_;
    Color backColor_{255, 255, 255};
};

}  // namespace ui
