// The time-series controls' scene both bindings are checked against: a form with a plot, a band and a
// report list of known pixel sizes, what is put into them, and the pixels that must come out.
#pragma once

#include <string>
#include <vector>

#include "ui/form.h"
#include "ui/list_view.h"
#include "ui/plot.h"

namespace series_scene {

inline ui::ControlRow Place(const std::string& name, float left, float top, float width, float height)
{
    ui::ControlRow made;
    made.name = name;
    made.left = left;
    made.top = top;
    made.width = width;
    made.height = height;
    return made;
}

// Series areas of 100 x 50 pixels inside a one-pixel frame, at 96 dpi.
struct SeriesForm : ui::Form {
    SeriesForm() : ui::Form("Series", 3000, 4500, ui::Font{"MS Sans Serif", 8.25}) {}
    ui::Plot plot{*this, Place("plot", 150, 150, 102 * 15, 52 * 15)};
    ui::StatusBand band{*this, Place("band", 150, 1200, 102 * 15, 12 * 15)};
    ui::ListView list{*this, Place("list", 150, 1500, 2700, 1500)};
};

inline constexpr ui::Color Ink{0, 0, 160};
inline constexpr ui::Color Green{0, 170, 0};
inline constexpr ui::Color Red{220, 0, 0};
inline constexpr int RedColumn = 57;  // the band's one red column among green ones

// The plot: column 10 from 20 to 30, the last column at the top edge, on a scale of 0 to 49.
inline void FillPlot(SeriesForm& form)
{
    form.plot.ForeColor(Ink);
    form.plot.scale(0, 49);
    std::vector<ui::PlotColumn> columns(100);
    columns[10] = {20, 30, true};
    columns[99] = {49, 49, true};
    form.plot.columns(columns);
}

inline void FillBand(SeriesForm& form)
{
    std::vector<ui::Color> columns(100, Green);
    columns[RedColumn] = Red;
    form.band.columns(columns);
}

// A cell that would be markup in a rich-text control, shown as plain text.
inline void FillList(SeriesForm& form)
{
    form.list.headings({{"Time", 900}, {"Detail", 1500}});
    form.list.rows({{"11:05", "<b>bold?</b>"}, {"11:06", "second"}});
}

// Pixels of the plot's inner area (column, row from the top) and whether each carries the ink.
struct PlotPixel {
    int column, row;
    bool marked;
    const char* what;
};

inline const PlotPixel PlotPixels[] = {
    {10, 19, true, "the mark's top (the maximum, 30)"},
    {10, 25, true, "the mark's middle"},
    {10, 29, true, "the mark's bottom (the minimum, 20)"},
    {10, 18, false, "nothing above the maximum"},
    {10, 30, false, "nothing below the minimum"},
    {11, 25, false, "nothing in a column without a value"},
    {99, 0, true, "the last column at the top edge"},
};

}  // namespace series_scene
