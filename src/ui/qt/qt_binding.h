// The control model drawn with Qt Widgets. A Binding gives a ui::Form a real window: one Qt object per
// control, kept in step with the model through Control::Changed, and the user's input handed back as
// model calls. It installs the runtime's hooks (yield, message box, screen, number format) and drives
// the model's timers. The window appears through Form::Show(), which the Load handler calls.
#pragma once

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>

#include "ui/form.h"

namespace ui::qt {

// The form must outlive its binding.
class Binding {
public:
    explicit Binding(Form& form);
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    // The top-level window; its client area is the form's. Each control's Qt object (a widget, or the
    // QTimer of a timer) is a descendant named control.qualifiedName().
    QWidget& window() const;

    // Closes the window as its close box does.
    void close();

    // Called once the user has closed the window and its Unload handler has run.
    std::function<void()> Closed;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Binds the form, raises Load, runs the event loop until the window is closed, and returns the exit
// code. SIGTERM, SIGINT and SIGHUP close the window meanwhile.
int RunForm(QApplication& application, Form& form);

// Hands an http or https URL to the desktop's default browser; false for any other URL or when no
// browser takes it.
bool OpenUrl(const std::string& url);

}  // namespace ui::qt
