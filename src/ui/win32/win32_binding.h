// The control model drawn with plain Win32 (common controls 6 through the program's manifest). A
// Binding gives a ui::Form a real window: a child window per windowed control, the lightweight ones
// painted with GDI, kept in step with the model through Control::Changed, and the user's input handed
// back as model calls. It installs the runtime's hooks (yield, message box, Yes/No, save dialog,
// screen, number format, owned windows) and drives the model's timers. The window appears through Form::Show(), which the Load handler
// calls. The Qt binding (ui/qt) is the same for Linux.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "ui/form.h"

namespace ui::win32 {

// The form must outlive its binding.
class Binding {
public:
    explicit Binding(Form& form);
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    // The top-level window; its client area is the form's.
    HWND window() const;

    // Called once the user has closed the window and its Unload handler has run.
    std::function<void()> Closed;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Binds the form, raises Load, runs the message loop until the window is closed, and returns the
// exit code.
int RunForm(Form& form);

}  // namespace ui::win32
