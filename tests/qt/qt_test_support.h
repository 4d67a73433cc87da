// What the Qt tests share: one QApplication on the offscreen platform, and waiting for the event loop.
#pragma once

#include <QApplication>
#include <functional>

namespace qttest {

// Creates the application on first use; QT_QPA_PLATFORM defaults to offscreen, so no display is needed.
QApplication& Application();

// A fixture base: the application exists before the fixture's members are built.
struct WithApplication {
    WithApplication() { Application(); }
};

// Runs the event loop until `done` holds or `limitMs` passed; returns whether it holds. The limit only
// keeps a broken build from hanging.
bool WaitUntil(const std::function<bool()>& done, int limitMs = 5000);

}  // namespace qttest
