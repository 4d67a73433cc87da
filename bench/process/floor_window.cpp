// The floor the whole-process benchmark measures against: the least a Qt Widgets program of the
// window's design pays. A bare window of the same client size, a 10 ms timer whose timeout does nothing,
// and a chart of 32 bars of which each second every bar changes height.
#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <array>

namespace {

// The window's client area and its chart, in pixels.
constexpr int WindowWidth = 452;
constexpr int WindowHeight = 556;
constexpr int ChartLeft = 13, ChartTop = 350, ChartWidth = 313, ChartHeight = 100;
constexpr int BarCount = 32;
constexpr int BarPitch = 9;

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);

    QWidget window;
    window.setFixedSize(WindowWidth, WindowHeight);
    window.setWindowTitle("floor");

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
