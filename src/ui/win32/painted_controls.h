// The lightweight controls (labels, shapes, lines, images, plots, status bands): no window of their own, painted by their
// container below its child windows, in stacking order.
#pragma once

#include <windows.h>

#include <vector>

#include "ui/win32/control_windows.h"

namespace ui::win32 {

// Where the control draws, in its container's pixels (a line: the rectangle its end points span).
RECT PaintedBounds(const ControlView& view, const Scale& scale);

// Paints the visible ones of `views` (all of one container), lowest stack rank first.
void PaintLightweight(HDC dc, std::vector<ControlView*> views, Resources& resources);

// The label a click at `point` goes to: the topmost visible label there. Shapes, lines and images
// let clicks through.
ControlView* LabelAt(const std::vector<ControlView*>& views, POINT point, const Scale& scale);
// The visible plot whose area holds `point`, if any.
ControlView* PlotAt(const std::vector<ControlView*>& views, POINT point, const Scale& scale);
// The pixels inside a plot's or band's one-pixel frame: where its columns go.
RECT SeriesArea(const ControlView& view, const Scale& scale);

}  // namespace ui::win32
