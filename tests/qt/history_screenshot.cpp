// history_screenshot: the History window after a minute of the demo with its recorded week (see
// tests/history_scene.h), photographed for the docs on 24 hours, on 7 days, and zoomed on the week's
// antenna fault as a click on its row zooms.
//
//   xvfb-run -a -s "-screen 0 1024x768x24" build/tests/qt/history_screenshot docs/history-window
//
// writes PREFIX-24-hours.png, PREFIX-7-days.png and PREFIX-zoomed.png.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <iostream>
#include <string>

#include "history_scene.h"
#include "history_window/history_procedures.h"
#include "ui/qt/qt_binding.h"

namespace {

// Drives the demo's windows as a user would and saves three pictures of the History window,
// pumping Qt events between steps so that each change is painted before it is captured. The main
// function sets the scene, opens the window through a click on the status field, then changes the
// span and chooses an event. A picture that fails makes the exit status 1 but does not stop the
// later ones.
void Settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool Photograph(const std::string& caption, const std::string& path)
{
    QWidget* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == QString::fromStdString(caption))
            window = top;
    if (!window) {
        std::cerr << "history_screenshot: the History window is not shown\n";
        return false;
    }
    // Takes the pixels from the screen; where that yields nothing, the widget is rendered
    // directly.
    QPixmap shot = window->screen()->grabWindow(window->winId());
    if (shot.isNull())
        shot = window->grab();
    if (!shot.save(QString::fromStdString(path), "PNG")) {
        std::cerr << "history_screenshot: cannot write " << path << "\n";
        return false;
    }
    std::cout << "history_screenshot: " << shot.width() << " x " << shot.height() << " written to " << path << "\n";
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: history_screenshot PREFIX\n";
        return 2;
    }
    const std::string prefix = argv[1];
    // Qt is told of the program name only, so it does not parse the prefix. QApplication keeps a
    // reference to this variable, which must outlive it.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    history_scene::Scene scene;
    ui::qt::Binding binding(scene.form);
    scene.form.raiseLoad();
    scene.form.Show();
    scene.run([] { QCoreApplication::processEvents(); });

    history_window::frmHistory& history = scene.link.window();
    scene.form.Status.userClick();
    Settle();
    bool ok = Photograph(history.Caption(), prefix + "-24-hours.png");
    history.Span.ListIndex(static_cast<int>(history_window::SpanChoice::Week));
    Settle();
    ok &= Photograph(history.Caption(), prefix + "-7-days.png");
    // Searched after the span is set to a week, since the position found in shownEvents is used as
    // the row to choose.
    const auto fault = std::find_if(history.shownEvents.begin(), history.shownEvents.end(),
                                    [](const auto& e) { return e.kind == history::EventKind::AntennaFault; });
    if (fault == history.shownEvents.end()) {
        std::cerr << "history_screenshot: no antenna fault in the week\n";
        return 1;
    }
    history.Events.userChoose(static_cast<int>(fault - history.shownEvents.begin()));
    Settle();
    ok &= Photograph(history.Caption(), prefix + "-zoomed.png");
    return ok ? 0 : 1;
}
