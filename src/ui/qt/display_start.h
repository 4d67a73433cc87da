// Starting Qt where no window system answers. Qt then ends the program with abort() and advice to
// reinstall it; a user who started the window from ssh, a console or cron is told what is missing
// instead, and which program needs no display.
#pragma once

#include <QApplication>
#include <memory>

namespace ui::qt {

// The exit status when no display can be reached (docs/man/tempravox.1, EXIT STATUS).
inline constexpr int NoDisplayStatus = 3;

// Constructs the application on argc and argv, which must outlive it. Where Qt finds no display it
// prints one line, naming `program`, on standard error and exits with NoDisplayStatus. What Qt says
// while it starts is held back until it has started, so that its own lines do not bury that one.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv, const char* program);

}  // namespace ui::qt
