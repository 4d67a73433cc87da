// series_drawing: the time-series controls drawn by the Win32 binding under Wine, read back from the
// screen: a plot's marks and a band's colours at the pixels the model puts them, and the report list's
// rows (the scene of tests/ui/series_scene.h, which the Qt binding's test draws too). Exits 1 naming
// each pixel that is wrong.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/series_scene.h"
#include "ui/win32/win32_binding.h"
#include "window_photograph.h"

namespace {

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
    series_scene::SeriesForm form;
    series_scene::FillPlot(form);
    series_scene::FillBand(form);
    series_scene::FillList(form);

    ui::win32::Binding binding(form);
    form.Show();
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
    const std::uint32_t ink = Rgb(series_scene::Ink.r, series_scene::Ink.g, series_scene::Ink.b);
    for (const series_scene::PlotPixel& pixel : series_scene::PlotPixels)
        Expect((shot.at(11 + pixel.column, 11 + pixel.row) == ink) == pixel.marked, pixel.what);
    const int red = series_scene::RedColumn;
    Expect(shot.at(11 + red, 85) == Rgb(220, 0, 0), "the band's single red column");
    Expect(shot.at(11 + red - 1, 85) == Rgb(0, 170, 0) && shot.at(11 + red + 1, 85) == Rgb(0, 170, 0), "green beside it");

    HWND list = FindWindowExW(binding.window(), nullptr, WC_LISTVIEWW, nullptr);
    Expect(list != nullptr && ListView_GetItemCount(list) == 2, "two rows in the list");
    wchar_t cell[64] = {};
    if (list != nullptr)
        ListView_GetItemText(list, 0, 1, cell, 64);
    Expect(std::wstring(cell) == L"<b>bold?</b>", "a cell's text as given");
    form.list.rows({{"12:00", "only"}});
    Expect(list != nullptr && ListView_GetItemCount(list) == 1, "new rows replace the old");

    if (failures == 0)
        std::printf("series_drawing: plot, band and list drawn as the model says\n");
    return failures == 0 ? 0 : 1;
}
