// stability_screenshot: the stability window on the demo's recorded week (see tests/history_scene.h),
// opened from the History window at 7 days, photographed for the docs with overlapping ADEV of the
// week, and compared before and after the week's setting change.
//
//   xvfb-run -a -s "-screen 0 1024x768x24" build/tests/qt/stability_screenshot docs/stability-window
//
// writes PREFIX-week.png and PREFIX-compared.png.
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

// Handling one event can queue others, such as a repaint after a layout, so one pass is not
// enough. Each pass ends when nothing is pending or after about 10 ms, which bounds the whole wait
// near 200 ms.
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
        std::cerr << "stability_screenshot: no window " << caption << " shown\n";
        return false;
    }
    // The grab below copies what the screen shows, so the window must be on top and repainted
    // first.
    window->raise();
    Settle();
    QPixmap shot = window->screen()->grabWindow(window->winId());
    // A platform that cannot read its screen gives a null pixmap; the widget then renders itself
    // instead.
    if (shot.isNull())
        shot = window->grab();
    if (!shot.save(QString::fromStdString(path), "PNG")) {
        std::cerr << "stability_screenshot: cannot write " << path << "\n";
        return false;
    }
    std::cout << "stability_screenshot: " << shot.width() << " x " << shot.height() << " written to " << path << "\n";
    return true;
}

}  // namespace

// Exits with 2 on wrong usage, 1 when a picture could not be made or the week holds no setting
// change, and 0 otherwise.
int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: stability_screenshot PREFIX\n";
        return 2;
    }
    const std::string prefix = argv[1];
    // Qt is told of the program name only, so the prefix is never taken for one of its options.
    // QApplication keeps a reference to this count, so it must outlive the application.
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
    // The span is set before the Stability click, so that the stability window opens on the week.
    history.Span.ListIndex(static_cast<int>(history_window::SpanChoice::Week));
    Settle();
    history.Stability.userClick();
    Settle();
    history_window::frmStability& stability = scene.link.stabilityWindow();
    bool ok = Photograph(stability.Caption(), prefix + "-week.png");
    const auto change = std::find_if(stability.splits.begin(), stability.splits.end(),
                                     [](const auto& e) { return e.kind == history::EventKind::SettingChanged; });
    if (change == stability.splits.end()) {
        std::cerr << "stability_screenshot: no setting change in the week\n";
        return 1;
    }
    // Entry 0 of the list is not a split, so split n is entry n + 1: a change found at index 2
    // selects entry 3.
    stability.Compare.ListIndex(static_cast<int>(change - stability.splits.begin()) + 1);
    Settle();
    // The second picture is attempted even if the first failed, and either failure makes the exit
    // code 1.
    ok &= Photograph(stability.Caption(), prefix + "-compared.png");
    return ok ? 0 : 1;
}
