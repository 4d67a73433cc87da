// The time-series controls drawn offscreen (a plot's marks and a band's colours at the pixels the
// model puts them), the report list, and a second window on its owner's runtime: shown through the
// owner's binding, its caption's Ctrl shortcut, its picture saved, shown again after a close.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTableWidget>

#include "qt_test_support.h"
#include "ui/qt/qt_binding.h"
#include "ui/series_scene.h"

namespace {

using series_scene::Place;
using series_scene::SeriesForm;

// Its caption's action is Ctrl+H, taken as its binding is made.
struct OwnedForm : ui::Form {
    explicit OwnedForm(ui::Form& owner) : ui::Form("Owned", 1500, 1500, ui::Font{"MS Sans Serif", 8.25}, owner)
    {
        caption.Action("Count", 'H');
        caption.Click = [this] { ++clicks; };
    }
    ui::Label caption{*this, Place("caption", 150, 150, 1200, 270)};
    int clicks = 0;
};

// The application base is built before the members, which go up in the order form, owned, binding
// and come down in reverse, so the binding is gone before either form it refers to.
class SeriesBindingTest : public ::testing::Test, protected qttest::WithApplication {
protected:
    SeriesBindingTest() { form.Show(); }

    // Finds the widget by its Qt object name, which is the name the control was placed under, and
    // renders that widget alone, so pixel (0, 0) is the control's own corner. The name must belong
    // to a control of the form, since findChild gives null otherwise.
    QImage drawn(const char* name) const
    {
        return binding.window().findChild<QWidget*>(name)->grab().toImage();
    }

    SeriesForm form;
    OwnedForm owned{form};  // outlives the owner's binding, which binds it
    ui::qt::Binding binding{form};
};

TEST_F(SeriesBindingTest, APlotMarksEachColumnFromItsMaximumToItsMinimum)
{
    series_scene::FillPlot(form);
    const QImage image = drawn("plot");
    // 100 by 50 drawable pixels inside an edge one pixel wide on each side, hence the 1 added to
    // each column and row below: column 0, row 0 of the model is image pixel (1, 1).
    ASSERT_EQ(image.size(), QSize(102, 52));
    const QColor ink(series_scene::Ink.r, series_scene::Ink.g, series_scene::Ink.b);
    // Unmarked pixels are checked too, so a plot that paints too much ink fails as surely as one
    // that paints too little.
    for (const series_scene::PlotPixel& pixel : series_scene::PlotPixels)
        EXPECT_EQ(image.pixelColor(1 + pixel.column, 1 + pixel.row) == ink, pixel.marked) << pixel.what;
}

TEST_F(SeriesBindingTest, ABandShowsOneColourPerColumnSoASingleColumnShows)
{
    series_scene::FillBand(form);
    const QImage image = drawn("band");
    const int red = series_scene::RedColumn;
    // Both neighbours must stay green, which pins the red to exactly one pixel of width.
    EXPECT_EQ(image.pixelColor(1 + red, 5), QColor(220, 0, 0));
    EXPECT_EQ(image.pixelColor(1 + red - 1, 5), QColor(0, 170, 0));
    EXPECT_EQ(image.pixelColor(1 + red + 1, 5), QColor(0, 170, 0));
}

TEST_F(SeriesBindingTest, AListShowsItsRowsUnderItsHeadingsAsPlainText)
{
    series_scene::FillList(form);
    auto* table = binding.window().findChild<QTableWidget*>("list");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Detail");
    // The tags come back as typed.
    EXPECT_EQ(table->item(0, 1)->text(), "<b>bold?</b>");
    // Setting rows replaces the earlier ones: two become one, not three.
    form.list.rows({{"12:00", "only"}});
    EXPECT_EQ(table->rowCount(), 1);
}

TEST_F(SeriesBindingTest, AnOwnedWindowShowsThroughItsOwnersBindingAndAnswersItsShortcut)
{
    const int& clicks = owned.clicks;
    // The text changes after the action was set, and Ctrl+H must still count below.
    owned.caption.Caption("shown");
    owned.Show();

    QWidget* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowTitle() == "Owned" && top->isVisible())
            window = top;
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    // The keys are sent only once the window is active, because shortcuts are matched against the
    // active window.
    ASSERT_TRUE(qttest::WaitUntil([window] { return window->isActiveWindow(); }));
    QTest::keyClick(window, Qt::Key_H, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1) << "its caption's Ctrl+H, and nothing for Ctrl+J";

    QTemporaryDir folder;
    const std::string path = folder.filePath("owned.png").toStdString();
    EXPECT_EQ(owned.PictureExtension, "png");
    ASSERT_TRUE(owned.SavePicture(path));
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), window->size());

    int unloads = 0;
    owned.Unload = [&] { ++unloads; };
    // Closing hides the widget and does not delete it, which is why the same pointer can be used
    // after the second Show. Each of the two closes raises Unload once.
    window->close();
    ASSERT_TRUE(qttest::WaitUntil([window] { return window->isHidden(); }));
    owned.Show();
    EXPECT_TRUE(window->isVisible()) << "shown again after its close";
    window->close();
    ASSERT_TRUE(qttest::WaitUntil([window] { return window->isHidden(); }));
    EXPECT_EQ(unloads, 2);
}

}  // namespace
