// The Win32 side of each control. Windowed controls (boxes, lists, buttons, picture boxes) are child
// windows of their container; lightweight ones (labels, shapes, lines, images) have no window and are
// painted by their container (painted_controls.h); a timer is a window timer of the form. Each view
// mirrors its control (with its own notifications ignored meanwhile, so mirroring never raises a
// model event) and turns the user's input into the model calls a user's action makes.
#pragma once

#include <windows.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ui/controls.h"

namespace ui::win32 {

// Twips are laid out at 15 per pixel at 96 dpi and scaled with the screen's dpi (the program is
// DPI-aware), as the Qt binding lays them out in device-independent pixels.
struct Scale {
    int dpi = USER_DEFAULT_SCREEN_DPI;
    int pixels(float twips) const
    {
        return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / (15.0 * USER_DEFAULT_SCREEN_DPI)));
    }
    double factor() const { return static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI; }
};

// What the views of one window share: the scale, the fonts and brushes (made once each), the
// tool tips, and the form window whose timers drive the model's.
class Resources {
public:
    explicit Resources(Scale scale) : scale(scale) {}
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    HFONT font(const Font& font);
    HBRUSH brush(COLORREF colour);

    const Scale scale;
    HWND formWindow = nullptr;
    HWND toolTips = nullptr;
    const wchar_t* containerClass = nullptr;  // the window class of the form and of picture boxes
    UINT_PTR nextId = 100;  // clear of IDOK and IDCANCEL, which the dialog keys send

private:
    std::map<std::pair<std::string, int>, HFONT> fonts_;
    std::map<COLORREF, HBRUSH> brushes_;
};

// What the binding keeps of a control's Win32 side.
struct ControlView {
    Control* control = nullptr;
    HWND window = nullptr;     // none for lightweight controls and timers
    // An empty-sized static just before the window in z-order, whose text names the control for
    // assistive tools (as a label before a control names it); none where the control names itself.
    HWND nameLabel = nullptr;
    std::string name;  // its text, before any description
    HWND container = nullptr;  // the window it lies in (the form's or a picture box's)
    HFONT font = nullptr;
    std::function<void()> mirror;              // copies every property of the control into the Win32 side
    std::function<void(WORD code)> command;    // a WM_COMMAND notification from its window
    std::optional<COLORREF> backColour;        // a text box's own back colour, for WM_CTLCOLOREDIT
    bool mirroring = false;                    // set while mirror() runs: notifications are the binding's own
    RECT painted{};                            // lightweight: where it was last drawn, in container pixels
    long long stackRank = 0;                   // lightweight: drawn in ascending order, so the highest on top
};

// Creates the Win32 side of a windowed control or timer inside `container` (a lightweight control
// gets none) and mirrors it once.
std::unique_ptr<ControlView> CreateView(Control& control, HWND container, Resources& resources);

// Runs the view's mirror with its own notifications ignored meanwhile.
void Mirror(ControlView& view);

// Registers the control with the tool tips: a window of its own, or a rectangle of its container.
void SetToolTip(Resources& resources, const ControlView& view, const RECT& place);

}  // namespace ui::win32
