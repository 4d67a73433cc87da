// Controls that draw a time series one pixel column at a time: a Plot of a value's range per column
// and a StatusBand of one colour per column. The caller decimates (one column per pixel, each holding
// the minimum and maximum of its stretch of time), so a short excursion stays visible at any span.
// Where each column lands is plain code here, so it is tested without painting; each binding draws it.
#pragma once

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

// Pixel rows of one column's mark inside the plot area, top <= bottom, both inclusive.
struct PlotMark {
    int top = 0, bottom = 0;
    friend bool operator==(const PlotMark&, const PlotMark&) = default;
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
    Color BackColor() const { return backColor_; }
    void BackColor(Color value) { set(backColor_, value); }

    // Where column `column` is marked in an area `heightPixels` high; none for a column without a value.
    // A value off the scale is drawn at the edge it passed, and a mark is at least one pixel high.
    std::optional<PlotMark> mark(std::size_t column, int heightPixels) const;

private:
    std::vector<PlotColumn> columns_;
    double yMin_ = 0, yMax_ = 1;
    Color foreColor_{0, 0, 160};
    Color backColor_{255, 255, 255};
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
