// The floor the whole-process benchmark measures against: the least a Qt Widgets program of the
// window's design pays. A bare window of the same client size, a 10 ms timer whose timeout does nothing,
// and a chart of 32 bars of which each second every bar changes height.
//
//   floor_window [--text]
//
// --text also draws, as plain labels, every caption the window shows with no unit (its own controls'
// texts, places and fonts): the text floor, Qt's own cost of loading fonts and drawing text.
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstring>

#include "app/main_window.h"
#include "platform/null_platform.h"
#include "ui/qt/fonts.h"

namespace {

// The window's client area and its chart, in pixels.
constexpr int WindowWidth = 452;
constexpr int WindowHeight = 556;
constexpr int ChartLeft = 13, ChartTop = 350, ChartWidth = 313, ChartHeight = 100;
constexpr int BarCount = 32;
constexpr int BarPitch = 9;

constexpr float TwipsPerPixel = 15;

const std::string* CaptionOf(const ui::Control& control)
{
    if (const auto* label = dynamic_cast<const ui::Label*>(&control))
        return &label->Caption();
    if (const auto* box = dynamic_cast<const ui::CheckBox*>(&control))
        return &box->Caption();
    if (const auto* button = dynamic_cast<const ui::CommandButton*>(&control))
        return &button->Caption();
    return nullptr;
}

// The captions of the window after its start-up without a unit, as labels in the same places and fonts.
void AddTheWindowsCaptions(QWidget& window)
{
    platform::NullPlatform machine;
    app::MainWindow form(machine);
    form.raiseLoad();
    ui::qt::InstallFontSubstitutes();
    window.setFont(ui::qt::ToQFont(form.font()));
    for (const ui::Control* control : form.controls()) {
        const std::string* caption = CaptionOf(*control);
        bool shown = caption != nullptr && !caption->empty();
        float left = control->Left(), top = control->Top();
        for (const ui::Control* parent = control->Parent(); shown && parent != nullptr; parent = parent->Parent()) {
            shown = parent->Visible();
            left += parent->Left();
            top += parent->Top();
        }
        if (!shown || !control->Visible())
            continue;
        auto* label = new QLabel(QString::fromStdString(*caption), &window);
        if (control->font())
            label->setFont(ui::qt::ToQFont(*control->font()));
        if (const auto* wrapped = dynamic_cast<const ui::Label*>(control))
            label->setWordWrap(wrapped->WordWrap());
        label->setGeometry(static_cast<int>(left / TwipsPerPixel), static_cast<int>(top / TwipsPerPixel),
                           static_cast<int>(control->Width() / TwipsPerPixel),
                           static_cast<int>(control->Height() / TwipsPerPixel));
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QApplication application(argc, argv);

    QWidget window;
    window.setFixedSize(WindowWidth, WindowHeight);
    window.setWindowTitle("floor");
    if (text)
        AddTheWindowsCaptions(window);

    QWidget chart(&window);
    chart.setGeometry(ChartLeft, ChartTop, ChartWidth, ChartHeight);
    std::array<QWidget*, BarCount> bars{};
    for (int i = 0; i < BarCount; ++i) {
        bars[static_cast<std::size_t>(i)] = new QWidget(&chart);
        QWidget& bar = *bars[static_cast<std::size_t>(i)];
        QPalette colours = bar.palette();
        colours.setColor(QPalette::Window, QColor(0, 0, 255));
        bar.setPalette(colours);
        bar.setAutoFillBackground(true);
        bar.setGeometry(2 * BarPitch + i * BarPitch, ChartHeight - 10, BarPitch - 1, 10);
    }

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {});
    poll.start(10);

    int second = 0;
    QTimer chartTimer;
    QObject::connect(&chartTimer, &QTimer::timeout, [&] {
        ++second;
        for (int i = 0; i < BarCount; ++i) {
            const int height = 20 + (i * 7 + second * 13) % 70;
            bars[static_cast<std::size_t>(i)]->setGeometry(2 * BarPitch + i * BarPitch, ChartHeight - height,
                                                           BarPitch - 1, height);
        }
    });
    chartTimer.start(1000);

    QRect frame = window.frameGeometry();
    if (const QScreen* screen = window.screen())
        frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
    window.show();
    return application.exec();
}
