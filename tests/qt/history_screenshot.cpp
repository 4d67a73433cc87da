// history_screenshot: the History window on the demo's recorded week, photographed for the docs.
//
//   xvfb-run -a -s "-screen 0 1024x768x24" build/tests/qt/history_screenshot docs/history-window.png
//
// The main window opens the simulated unit of window_screenshot (TVX107C); a week of it is recorded
// through the history Recorder into a private in-memory store, ending at a fixed time, and the History
// window is opened on it at 7 days as a click on the status line opens it.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <iostream>

#include "app/history_link.h"
#include "app/main_window.h"
#include "history_window/history_procedures.h"
#include "screenshot_scene.h"
#include "tools/demo/recorded_story.h"
#include "ui/qt/qt_binding.h"

namespace {

constexpr std::int64_t StoryEndMs = 1798196700000;  // 2026-12-25 11:05:00 UTC

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: history_screenshot OUTPUT.png\n";
        return 2;
    }
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    sim::SimulatedPlatform bus(sim::SimulatedPlatform::ClockMode::Virtual);
    screenshot::AttachUnit(bus);
    history::Store store(":memory:");
    demo::RecordStory(store, u"TVX107C", {7, StoryEndMs});

    app::MainWindow form(bus);
    app::HistoryLink link(form, store, [] { return StoryEndMs; });
    ui::qt::Binding binding(form);
    form.raiseLoad();
    form.Show();
    for (int ms = 0; ms < 1000; ms += screenshot::PollMs) {
        bus.advance(screenshot::PollMs);
        form.Timer.expire();
        QCoreApplication::processEvents();
    }
    form.Status.userClick();
    link.window().Span.ListIndex(static_cast<int>(history_window::SpanChoice::Week));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    QWidget* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == QString::fromStdString(link.window().Caption()))
            window = top;
    if (!window) {
        std::cerr << "history_screenshot: the History window did not open\n";
        return 1;
    }
    QPixmap shot = window->screen()->grabWindow(window->winId());
    if (shot.isNull())
        shot = window->grab();
    if (!shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::cerr << "history_screenshot: cannot write " << argv[1] << "\n";
        return 1;
    }
    std::cout << "history_screenshot: " << shot.width() << " x " << shot.height() << " written to " << argv[1] << "\n";
    return 0;
}
