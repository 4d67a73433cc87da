// series_drawing: the time-series controls drawn by the Win32 binding under Wine, read back from the
// screen: a plot's marks and a band's colours at the pixels the model puts them (the same scene as
// tests/qt/series_binding_test), and the report list's rows. Exits 1 naming each pixel that is wrong.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/form.h"
#include "ui/list_view.h"
#include "ui/plot.h"
#include "ui/win32/win32_binding.h"
#include "window_photograph.h"

namespace {

// Positions and sizes are in twips, 15 to a pixel at 96 dpi, so a left of 150 puts a control at
// pixel 10.
ui::ControlRow Place(const std::string& name, float left, float top, float width, float height)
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
    // 102 by 52 pixels, of which the frame takes one on each side, leaving 100 columns by 50 rows;
    // the band keeps 100 by 10.
    ui::Plot plot{*this, Place("plot", 150, 150, 102 * 15, 52 * 15)};
    ui::StatusBand band{*this, Place("band", 150, 1200, 102 * 15, 12 * 15)};
    ui::ListView list{*this, Place("list", 150, 1500, 2700, 1500)};
};

// Counted rather than stopping at the first, so one run reports each wrong pixel.
int failures = 0;

void Expect(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "series_drawing: %s\n", what);
        ++failures;
    }
}

constexpr std::uint32_t Rgb(int r, int g, int b) { return static_cast<std::uint32_t>(r << 16 | g << 8 | b); }

}  // namespace

int main()
{
    SeriesForm form;
    form.plot.ForeColor({0, 0, 160});
    // With 50 rows for the values 0 to 49, each value has a row of its own: value v lies in row 49
    // - v, so 30 is row 19 and 20 is row 29.
    form.plot.scale(0, 49);
    std::vector<ui::PlotColumn> columns(100);
    columns[10] = {20, 30, true};
    columns[99] = {49, 49, true};
    form.plot.columns(columns);
    std::vector<ui::Color> band(100, ui::Color{0, 170, 0});
    band[57] = {220, 0, 0};
    form.band.columns(band);
    form.list.headings({{"Time", 900}, {"Detail", 1500}});
    form.list.rows({{"11:05", "<b>bold?</b>"}, {"11:06", "second"}});

    ui::win32::Binding binding(form);
    form.Show();
    // Gives the window some 200 ms of message handling, so that its first paint can finish before
    // the pixels are read.
    for (int i = 0; i < 20; ++i) {
        Sleep(10);
        form.runtime().DoEvents();
    }
    UpdateWindow(binding.window());
    const ClientPixels shot = CaptureClientArea(binding.window());
    if (shot.pixels.empty()) {
        std::fprintf(stderr, "series_drawing: the window could not be read\n");
        return 1;
    }
    if (std::getenv("SERIES_DRAWING_PICTURE"))
        PhotographClientArea(binding.window(), std::getenv("SERIES_DRAWING_PICTURE"));

    // The plot's inner area starts at (10 + 1, 10 + 1), the band's at (11, 80 + 1).
    const std::uint32_t ink = Rgb(0, 0, 160);
    // Takes coordinates inside the frame, with row 0 at the top.
    const auto plotAt = [&](int column, int row) { return shot.at(11 + column, 11 + row); };
    Expect(plotAt(10, 19) == ink && plotAt(10, 25) == ink && plotAt(10, 29) == ink, "the mark from 30 down to 20");
    Expect(plotAt(10, 18) != ink, "nothing above the maximum");
    Expect(plotAt(10, 30) != ink, "nothing below the minimum");
    Expect(plotAt(11, 25) != ink, "nothing in a column without a value");
    // Column 99 has equal minimum and maximum, so this also shows that a mark one value high is
    // still drawn.
    Expect(plotAt(99, 0) == ink, "the last column at the top edge");
    // Row 85 is mid-band: the inside runs from 81 to 90.
    Expect(shot.at(11 + 57, 85) == Rgb(220, 0, 0), "the band's single red column");
    Expect(shot.at(11 + 56, 85) == Rgb(0, 170, 0) && shot.at(11 + 58, 85) == Rgb(0, 170, 0), "green beside it");

    HWND list = FindWindowExW(binding.window(), nullptr, WC_LISTVIEWW, nullptr);
    Expect(list != nullptr && ListView_GetItemCount(list) == 2, "two rows in the list");
    // Zeroed, so that without a list the comparison below fails on an empty string instead of
    // reading leftovers.
    wchar_t cell[64] = {};
    if (list != nullptr)
        ListView_GetItemText(list, 0, 1, cell, 64);
    Expect(std::wstring(cell) == L"<b>bold?</b>", "a cell's text as given");
    // No DoEvents follows, so the count is right only if the binding updates the control during
    // this call.
    form.list.rows({{"12:00", "only"}});
    Expect(list != nullptr && ListView_GetItemCount(list) == 1, "new rows replace the old");

    if (failures == 0)
        std::printf("series_drawing: plot, band and list drawn as the model says\n");
    return failures == 0 ? 0 : 1;
}
