#include "ui/win32/pictures.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace ui::win32 {

namespace {

// A sine wave of `periods` periods across `width`, centred on `midY`, as a polyline.
std::vector<POINT> SineWave(double left, double width, double midY, double amplitude, double periods, double scale)
{
    std::vector<POINT> points;
    const int steps = 64;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double y = midY - amplitude * std::sin(2 * std::numbers::pi * periods * t);
        points.push_back({static_cast<LONG>(std::lround((left + t * width) * scale)),
                          static_cast<LONG>(std::lround(y * scale))});
    }
    return points;
}

// The name plate: the product name in navy with a red wave running under it (the Qt binding draws
// the same plate).
void DrawNamePlate(HDC dc, int x, int y, double scale)
{
    const int saved = SaveDC(dc);
    SetViewportOrgEx(dc, x, y, nullptr);
    const auto px = [scale](double units) { return static_cast<int>(std::lround(units * scale)); };

    const HFONT font = CreateFontW(-px(24), 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Arial");
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 128));
    RECT text{0, 0, px(150), px(28)};
    DrawTextW(dc, L"Tempravox", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    LOGBRUSH brush{BS_SOLID, RGB(200, 0, 0), 0};
    const HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, px(2), &brush, 0, nullptr);
    SelectObject(dc, pen);
    const std::vector<POINT> wave = SineWave(8, 134, 32, 3, 4, scale);
    Polyline(dc, wave.data(), static_cast<int>(wave.size()));

    RestoreDC(dc, saved);
    DeleteObject(pen);
    DeleteObject(font);
}

}  // namespace

void DrawPicture(HDC dc, const std::string& controlName, int x, int y, double scale)
{
    if (controlName == "Image2")
        DrawNamePlate(dc, x, y, scale);
}

}  // namespace ui::win32
