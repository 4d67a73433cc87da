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

#include "history_scene.h"
#include "ui/qt/qt_binding.h"

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: history_screenshot OUTPUT.png\n";
        return 2;
    }
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    screenshot::HistoryScene scene;
    ui::qt::Binding binding(scene.form);
    scene.start([] { QCoreApplication::processEvents(); });
    scene.openWeek();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    QWidget* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == QString::fromStdString(scene.link.window().Caption()))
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
