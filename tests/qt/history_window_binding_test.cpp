// The History window through the Qt binding: Ctrl+H in the main window opens it on the open unit, and
// its picture export writes a PNG of the plots, band, legend and summary.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "app/history_link.h"
#include "app/main_window.h"
#include "history_window/history_procedures.h"
#include "qt_test_support.h"
#include "screenshot_scene.h"
#include "tools/demo/recorded_story.h"
#include "ui/qt/qt_binding.h"

namespace {

constexpr std::int64_t StoryEndMs = 1798196700000;  // 2026-12-25 11:05:00 UTC

// Gets a main window onto an open simulated unit with one forced timer tick, then drives the
// History window by a key event and checks it against the model behind it. Windows are found by
// visible title among Qt's top-level widgets, so a hidden one counts as absent. A hook answers the
// save request, so the test picks the path and sees the proposed name.
QWidget* ShownWindow(const std::string& title)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == QString::fromStdString(title))
            return top;
    return nullptr;
}

class HistoryWindowBindingTest : public ::testing::Test, protected qttest::WithApplication {
protected:
    HistoryWindowBindingTest()
    {
        screenshot::AttachUnit(bus);
        demo::RecordStory(store, u"TVX107C", {1, StoryEndMs});
        form.raiseLoad();
        form.Show();
        form.Timer.expire();
    }

    sim::SimulatedPlatform bus{sim::SimulatedPlatform::ClockMode::Virtual};
    history::Store store{":memory:"};
    app::MainWindow form{bus};
    app::HistoryLink link{form, store, [] { return StoryEndMs; }};
    ui::qt::Binding binding{form};
};

TEST_F(HistoryWindowBindingTest, CtrlHOpensItAndItsPictureIsSavedAsPng)
{
    ASSERT_TRUE(form.unit.isOpen());
    QWidget& main = binding.window();
    main.activateWindow();
    ASSERT_TRUE(qttest::WaitUntil([&main] { return main.isActiveWindow(); }));
    QTest::keyClick(&main, Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(qttest::WaitUntil([this] { return ShownWindow(link.window().Caption()) != nullptr; }));
    EXPECT_EQ(link.window().serial, form.unit.serial());

    QTemporaryDir folder;
    const std::string path = folder.filePath("history.png").toStdString();
    std::string proposed;
    form.runtime().saveFileHook = [&](const ui::SaveFileRequest& request) {
        proposed = request.fileName;
        return path;
    };
    history_window::ExportPicture_Click(link.window());
    EXPECT_EQ(proposed, "tempravox-history-TVX107C-24-hours.png");
    // The figure: the plots, band, legend and summary at twice the window's pixels, no buttons or list.
    const QImage picture(QString::fromStdString(path));
    const history_window::FigureSize size = history_window::DefaultFigureSize(link.window());
    EXPECT_EQ(picture.size(), QSize(size.widthPixels, size.heightPixels));
    const QWidget* window = ShownWindow(link.window().Caption());
    ASSERT_NE(window, nullptr);
    EXPECT_GT(picture.width(), window->width());
    EXPECT_LT(picture.height() * window->width(), window->height() * picture.width()) << "the event list is left out";
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::white)) << "a plain background";

    // Nothing to draw: no export.
    history::Store empty(":memory:");
    link.window().shown = &empty;
    history_window::Redraw(link.window());
    EXPECT_FALSE(link.window().ExportPicture.Enabled());
}

}  // namespace
