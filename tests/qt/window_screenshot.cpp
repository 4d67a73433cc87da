// window_screenshot: the real window on a simulated unit, photographed for the docs.
//
//   xvfb-run -a -s "-screen 0 1024x768x24" build/tests/qt/window_screenshot docs/main-window.png
//   ... window_screenshot out.png --no-unit   (the window as it opens with nothing attached)
//
// A firmware 1.07 unit streams from its simulated receiver on a virtual clock, so the picture is the
// same on every run: start-up, then ten seconds of polls, past the receiver's warm-up, with the chart
// drawn. The window is taken from the screen as the display shows it.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <cstring>
#include <iostream>
#include <memory>

#include "app/main_window.h"
#include "screenshot_scene.h"
#include "ui/qt/qt_binding.h"

using screenshot::AttachUnit;
using screenshot::PollMs;
using screenshot::RunMs;

int main(int argc, char* argv[])
{
    if (argc < 2 || (argc == 3 && std::strcmp(argv[2], "--no-unit") != 0) || argc > 3) {
        std::cerr << "usage: window_screenshot OUTPUT.png [--no-unit]\n";
        return 2;
    }
    const bool withUnit = argc == 2;
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    sim::SimulatedPlatform bus(sim::SimulatedPlatform::ClockMode::Virtual);
    if (withUnit)
        AttachUnit(bus);
    app::MainWindow form(bus);
    ui::qt::Binding binding(form);
    form.raiseLoad();
    form.Show();  // start-up shows it; this keeps the tool working while start-up is incomplete

    // The poll ticks on the virtual clock, each followed by what the display needs to draw.
    for (int ms = 0; ms < RunMs; ms += PollMs) {
        bus.advance(PollMs);
        form.Timer.expire();
        QCoreApplication::processEvents();
    }
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    QWidget& window = binding.window();
    QPixmap shot = window.screen()->grabWindow(window.winId());
    if (shot.isNull())
        shot = window.grab();
    if (!shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::cerr << "window_screenshot: cannot write " << argv[1] << "\n";
        return 1;
    }
    std::cout << "window_screenshot: " << shot.width() << " x " << shot.height() << " written to " << argv[1]
              << "\n";
    return 0;
}
