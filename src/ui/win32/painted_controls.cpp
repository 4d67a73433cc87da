/*
 * Draws the controls that have no window of their own onto a container's device context, and
 * answers which of them lies under a point. PaintLightweight orders the views by stack rank and,
 * for each visible one, saves the context, calls the painter for its kind and restores the
 * context. PaintedBounds turns a control's twips into container pixels and serves both drawing and
 * hit testing, so a click finds a control where it was painted. Nothing is remembered between
 * calls; brushes come from the shared Resources, so the painters never delete them.
 */
#include "ui/win32/painted_controls.h"

#include <algorithm>

#include "ui/plot.h"
#include "ui/win32/model_text.h"
#include "ui/win32/pictures.h"

namespace ui::win32 {

namespace {

UINT TextAlignment(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Right:
        return DT_RIGHT;
    case Alignment::Center:
        return DT_CENTER;
    case Alignment::Left:
        break;
    }
    // Left shares this return with a value outside the enumeration, so there is always a valid
    // flag.
    return DT_LEFT;
}

// Opaque: painted in its back colour, by default the window's; transparent: what lies behind shows.
// The caption is plain text (no '&' prefixes), at the top, cut at the label's edge.
void PaintLabel(HDC dc, const ControlView& view, RECT place, Resources& resources)
{
    const auto& label = static_cast<const Label&>(*view.control);
    if (label.BackStyle() == 1) {
        const HBRUSH back = label.BackColor() ? resources.brush(ToColorRef(*label.BackColor()))
                                              : GetSysColorBrush(COLOR_BTNFACE);
        FillRect(dc, &place, back);
    }
    // The edge takes one pixel on each side and the text rectangle shrinks by as much, so the
    // caption cannot run over it: a label from x 10 to 110 lays its text out from 11 to 109. The
    // rectangle is a copy, so the caller's stays whole.
    if (label.BorderStyle() == 1) {
        DrawEdge(dc, &place, BDR_SUNKENOUTER, BF_RECT);
        InflateRect(&place, -1, -1);
    }
    // A disabled label keeps the system's greyed text whatever its own colour.
    COLORREF text = GetSysColor(COLOR_BTNTEXT);
    if (!label.Enabled())
        text = GetSysColor(COLOR_GRAYTEXT);
    else if (label.ForeColor())
        text = ToColorRef(*label.ForeColor());
    SetTextColor(dc, text);
    // Text gets no background of its own, so the fill above, or whatever lies behind a transparent
    // label, shows between the letters.
    SetBkMode(dc, TRANSPARENT);
    // The font is not put back here; the RestoreDC in PaintLightweight does that, along with the
    // text colour and background mode.
    SelectObject(dc, view.font);
    const std::wstring caption = ToWide(label.Caption());
    // DT_SINGLELINE is left out, so line breaks within the caption start new lines even when word
    // wrap is off.
    const UINT format = DT_NOPREFIX | DT_TOP | TextAlignment(label.alignment()) | (label.WordWrap() ? DT_WORDBREAK : 0);
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &place, format);
}

// A solid rectangle with a one-pixel border inside its bounds.
void PaintShape(HDC dc, const ControlView& view, const RECT& place, Resources& resources)
{
    const auto& shape = static_cast<const Shape&>(*view.control);
    FillRect(dc, &place, resources.brush(ToColorRef(shape.FillColor())));
    FrameRect(dc, &place, resources.brush(ToColorRef(shape.BorderColor())));
}

// A one-pixel line, both end points drawn.
void PaintLine(HDC dc, const ControlView& view, const Scale& scale)
{
    const auto& line = static_cast<const Line&>(*view.control);
    // The end points are already in the container's coordinates, so no Left or Top is added.
    const POINT a{scale.pixels(line.X1()), scale.pixels(line.Y1())};
    const POINT b{scale.pixels(line.X2()), scale.pixels(line.Y2())};
    const HPEN pen = CreatePen(PS_SOLID, 1, ToColorRef(line.BorderColor()));
    const HGDIOBJ previous = SelectObject(dc, pen);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    // LineTo stops just short of its end point. A line from x 10 to 50 gets pixels 10 to 49 from
    // it and pixel 50 from here.
    SetPixel(dc, b.x, b.y, ToColorRef(line.BorderColor()));
    // The pen has to leave the context before it is deleted, because GDI does not free an object
    // that is still selected.
    SelectObject(dc, previous);
    DeleteObject(pen);
}

// The frame of a plot or band, and the pixels inside it where its columns go.
RECT PaintSeriesFrame(HDC dc, const RECT& place, Color back, Resources& resources)
{
    FillRect(dc, &place, resources.brush(ToColorRef(back)));
    FrameRect(dc, &place, resources.brush(RGB(128, 128, 128)));
    // This inset has to match the one in SeriesArea, or the column found under the pointer would
    // not be the column painted there.
    RECT area = place;
    InflateRect(&area, -1, -1);
    return area;
}

// A vertical mark per column from its maximum to its minimum, as the Qt binding draws it.
void PaintPlot(HDC dc, const ControlView& view, const RECT& place, Resources& resources)
{
    const auto& plot = static_cast<const Plot&>(*view.control);
    const RECT area = PaintSeriesFrame(dc, place, plot.BackColor(), resources);
    const int height = static_cast<int>(area.bottom - area.top);
    const int width = static_cast<int>(area.right - area.left);
    const HBRUSH grid = resources.brush(ToColorRef(plot.GridColor()));
    // Grid lines go down first, then the sweep band, then the marks, so the data stays on top of
    // both.
    for (const double value : plot.valueGrid()) {
        const int y = static_cast<int>(area.top) + PlotRow(value, plot.YMin(), plot.YMax(), height);
        const RECT line{area.left, y, area.right, y + 1};
        FillRect(dc, &line, grid);
    }
    for (const int column : plot.columnGrid())
        if (column >= 0 && column < width) {
            const RECT line{area.left + column, area.top, area.left + column + 1, area.bottom};
            FillRect(dc, &line, grid);
        }
    // Both ends of a sweep belong to it while a RECT leaves out its right edge, hence the added
    // one: columns 10 to 20 fill 11 pixels.
    if (const auto& sweep = plot.sweeping()) {
        const RECT band{area.left + sweep->first, area.top, area.left + sweep->last + 1, area.bottom};
        FillRect(dc, &band, resources.brush(RGB(200, 220, 255)));
    }
    const HBRUSH mark = resources.brush(ToColorRef(plot.ForeColor()));
    const HBRUSH clip = resources.brush(ToColorRef(plot.ClipColor()));
    // A control one pixel wide has an inner width of -1 after the frame is taken off. It is raised
    // to zero before the cast, which would otherwise turn it into a huge column count.
    const auto count = std::min<std::size_t>(plot.columns().size(), static_cast<std::size_t>(std::max(0, width)));
    for (std::size_t column = 0; column < count; ++column)
        if (const auto rows = plot.mark(column, height)) {
            const int x = static_cast<int>(area.left) + static_cast<int>(column);
            // The top and bottom rows both belong to the mark, so a column whose two rows are
            // equal still shows one pixel.
            const RECT bar{x, area.top + rows->top, x + 1, area.top + rows->bottom + 1};
            FillRect(dc, &bar,
                     column < plot.columnColors().size() ? resources.brush(ToColorRef(plot.ColumnColor(column))) : mark);
            // A value beyond the scale: a cap at the edge it passed, as the Qt binding draws it.
            if (rows->clippedTop) {
                const RECT cap{x, area.top, x + 1, area.top + PlotClipCapPixels};
                FillRect(dc, &cap, clip);
            }
            if (rows->clippedBottom) {
                const RECT cap{x, area.bottom - PlotClipCapPixels, x + 1, area.bottom};
                FillRect(dc, &cap, clip);
            }
        }
}

// Runs of one colour as one rectangle each.
void PaintStatusBand(HDC dc, const ControlView& view, const RECT& place, Resources& resources)
{
    const auto& band = static_cast<const StatusBand&>(*view.control);
    const RECT area = PaintSeriesFrame(dc, place, band.BackColor(), resources);
    const auto& columns = band.columns();
    const auto count = std::min<std::size_t>(columns.size(), static_cast<std::size_t>(std::max(0L, area.right - area.left)));
    // Each pass takes the longest stretch of equal colours from start on. Columns red, red, blue
    // give the runs 0 to 2 and 2 to 3, right ends excluded. As end begins at start + 1, every pass
    // moves forward.
    for (std::size_t start = 0; start < count;) {
        std::size_t end = start + 1;
        while (end < count && columns[end] == columns[start])
            ++end;
        const RECT run{area.left + static_cast<LONG>(start), area.top, area.left + static_cast<LONG>(end), area.bottom};
        FillRect(dc, &run, resources.brush(ToColorRef(columns[start])));
        start = end;
    }
}

void PaintImage(HDC dc, const ControlView& view, const RECT& place, const Scale& scale)
{
    // The picture is scaled by the dpi and not stretched to the control, so the clip cuts off
    // whatever reaches past the control's bounds.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, place.left, place.top, place.right, place.bottom);
    DrawPicture(dc, view.control->Name(), place.left, place.top, scale.factor());
    RestoreDC(dc, saved);
}

}  // namespace

RECT PaintedBounds(const ControlView& view, const Scale& scale)
{
    const Control& control = *view.control;
    if (control.kind() == Kind::Line) {
        const auto& line = static_cast<const Line&>(control);
        const int x1 = scale.pixels(line.X1()), y1 = scale.pixels(line.Y1());
        const int x2 = scale.pixels(line.X2()), y2 = scale.pixels(line.Y2());
        // RECT excludes its right and bottom edges, so one is added to take in the far end point.
        // A level line at y 20 from x 50 to 10 gives 10, 20, 51, 21; without the addition it would
        // be empty and never be invalidated.
        return RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
    }
    const int left = scale.pixels(control.Left());
    const int top = scale.pixels(control.Top());
    // A negative width or height counts as zero, which keeps the rectangle from turning inside
    // out.
    return RECT{left, top, left + std::max(0, scale.pixels(control.Width())),
                top + std::max(0, scale.pixels(control.Height()))};
}

void PaintLightweight(HDC dc, std::vector<ControlView*> views, Resources& resources)
{
    // The vector is a copy, so sorting leaves the container's own list in its order. Views of
    // equal rank keep the order they were given in.
    std::stable_sort(views.begin(), views.end(),
                     [](const ControlView* a, const ControlView* b) { return a->stackRank < b->stackRank; });
    for (const ControlView* view : views) {
        if (!view->control->Visible())
            continue;
        const RECT place = PaintedBounds(*view, resources.scale);
        // Painters change the font, colours, background mode and clip region freely. Restoring
        // after each one keeps those settings from reaching the next control.
        const int saved = SaveDC(dc);
        switch (view->control->kind()) {
        case Kind::Label:
            IntersectClipRect(dc, place.left, place.top, place.right, place.bottom);
            PaintLabel(dc, *view, place, resources);
            break;
        case Kind::Shape:
            PaintShape(dc, *view, place, resources);
            break;
        case Kind::Line:
            PaintLine(dc, *view, resources.scale);
            break;
        case Kind::Image:
            PaintImage(dc, *view, place, resources.scale);
            break;
        case Kind::Plot:
            PaintPlot(dc, *view, place, resources);
            break;
        case Kind::StatusBand:
            PaintStatusBand(dc, *view, place, resources);
            break;
        default:
            break;
        }
        RestoreDC(dc, saved);
    }
}

ControlView* LabelAt(const std::vector<ControlView*>& views, POINT point, const Scale& scale)
{
    ControlView* topmost = nullptr;
    for (ControlView* view : views) {
        if (view->control->kind() != Kind::Label || !view->control->Visible())
            continue;
        const RECT place = PaintedBounds(*view, scale);
        // Ranks are compared here because the list is in binding order, not in stacking order.
        if (PtInRect(&place, point) && (topmost == nullptr || view->stackRank > topmost->stackRank))
            topmost = view;
    }
    return topmost;
}

ControlView* PlotAt(const std::vector<ControlView*>& views, POINT point, const Scale& scale)
{
    // The first match in list order wins, without regard to stack rank. The frame does not count
    // as part of the plot, so a caller can subtract the area's left edge and get a column that
    // exists.
    for (ControlView* view : views)
        if (view->control->kind() == Kind::Plot && view->control->Visible() && view->control->Enabled()) {
            const RECT area = SeriesArea(*view, scale);
            if (PtInRect(&area, point))
                return view;
        }
    return nullptr;
}

RECT SeriesArea(const ControlView& view, const Scale& scale)
{
    RECT area = PaintedBounds(view, scale);
    InflateRect(&area, -1, -1);
    return area;
}

}  // namespace ui::win32
