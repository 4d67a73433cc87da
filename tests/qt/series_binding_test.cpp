// The time-series controls drawn offscreen (a plot's marks and a band's colours at the pixels the
// model puts them), the report list, and a second window on its owner's runtime: shown through the
// owner's binding, its caption's Ctrl shortcut, its picture saved, shown again after a close.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "qt_test_support.h"
#include "ui/form.h"
#include "ui/list_view.h"
#include "ui/plot.h"
#include "ui/qt/qt_binding.h"

namespace {

// Sets up forms by hand, binds them, and compares pixels and widgets with the values given to the
// model. Controls are placed in twips, 15 to a pixel, so positions and sizes are multiples of 15
// and land on whole pixels. One binding, made for the owner form, serves the owned form as well,
// so both forms have to exist before it. Tests change the model after binding, which shows that
// updates reach widgets already made.
ui::ControlRow Place(const std::string& name, float left, float top, float width, float height)
{
    ui::ControlRow made;
    made.name = name;
    made.left = left;
    made.top = top;
    made.width = width;
    made.height = height;
    return made;
}

// Series areas of 100 x 50 pixels inside a one-pixel frame.
struct SeriesForm : ui::Form {
    SeriesForm() : ui::Form("Series", 3000, 4500, ui::Font{"MS Sans Serif", 8.25}) {}
    // 102 x 52 pixels outside: the one-pixel frame takes one from each side and leaves 100 x 50,
    // one pixel per column.
    ui::Plot plot{*this, Place("plot", 150, 150, 102 * 15, 52 * 15)};
    ui::StatusBand band{*this, Place("band", 150, 1200, 102 * 15, 12 * 15)};
    ui::ListView list{*this, Place("list", 150, 1500, 2700, 1500)};
};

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

// Members are built top down and destroyed bottom up, so the binding goes first, while both forms
// it refers to are still alive.
class SeriesBindingTest : public ::testing::Test, protected qttest::WithApplication {
protected:
    SeriesBindingTest() { form.Show(); }

    QImage drawn(const char* name) const
    {
        // grab renders the widget by itself, frame included, without needing a screen.
        return binding.window().findChild<QWidget*>(name)->grab().toImage();
    }

    SeriesForm form;
    OwnedForm owned{form};  // outlives the owner's binding, which binds it
    ui::qt::Binding binding{form};
};

TEST_F(SeriesBindingTest, APlotMarksEachColumnFromItsMaximumToItsMinimum)
{
    const ui::Color ink{0, 0, 160};
    form.plot.ForeColor(ink);
    // 0 to 49 over 50 rows gives one row per unit, with value v at row 49 - v.
    form.plot.scale(0, 49);
    std::vector<ui::PlotColumn> columns(100);
    // Minimum 20 is row 49 - 20 = 29 and maximum 30 is row 49 - 30 = 19, so rows 19 to 29 are
    // marked, both ends included.
    columns[10] = {20, 30, true};
    columns[99] = {49, 49, true};  // the last column, at the top edge
    form.plot.columns(columns);

    const QImage image = drawn("plot");
    ASSERT_EQ(image.size(), QSize(102, 52));
    const QColor mark(ink.r, ink.g, ink.b);
    // Takes series coordinates; the added 1 steps over the frame.
    const auto at = [&](int column, int row) { return image.pixelColor(1 + column, 1 + row); };
    for (const int row : {19, 25, 29})
        EXPECT_EQ(at(10, row), mark) << "row " << row;
    EXPECT_NE(at(10, 18), mark) << "above the maximum";
    EXPECT_NE(at(10, 30), mark) << "below the minimum";
    EXPECT_NE(at(11, 25), mark) << "a column without a value";
    EXPECT_EQ(at(99, 0), mark);
}

TEST_F(SeriesBindingTest, ABandShowsOneColourPerColumnSoASingleColumnShows)
{
    const ui::Color green{0, 170, 0}, red{220, 0, 0};
    std::vector<ui::Color> columns(100, green);
    columns[57] = red;
    form.band.columns(columns);

    const QImage image = drawn("band");
    // Both neighbours are checked as well, since smoothing or scaling would spread or swallow a
    // single red column.
    EXPECT_EQ(image.pixelColor(1 + 57, 5), QColor(220, 0, 0));
    EXPECT_EQ(image.pixelColor(1 + 56, 5), QColor(0, 170, 0));
    EXPECT_EQ(image.pixelColor(1 + 58, 5), QColor(0, 170, 0));
}

TEST_F(SeriesBindingTest, AListShowsItsRowsUnderItsHeadingsAsPlainText)
{
    form.list.headings({{"Time", 900}, {"Detail", 1500}});
    form.list.rows({{"11:05", "<b>bold?</b>"}, {"11:06", "second"}});
    auto* tree = binding.window().findChild<QTreeWidget*>("list");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->headerItem()->text(1), "Detail");
    // The tags come back as typed, so text from data is not altered on its way to the list.
    EXPECT_EQ(tree->topLevelItem(0)->text(1), "<b>bold?</b>");
    // Setting rows replaces the earlier ones: two become one, not three.
    form.list.rows({{"12:00", "only"}});
    EXPECT_EQ(tree->topLevelItemCount(), 1);
}

TEST_F(SeriesBindingTest, AnOwnedWindowShowsThroughItsOwnersBindingAndAnswersItsShortcut)
{
    const int& clicks = owned.clicks;
    owned.caption.Caption("shown");
    owned.Show();

    QWidget* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowTitle() == "Owned" && top->isVisible())
            window = top;
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    // The shortcut belongs to the owned window, so that window must be active before the key is
    // sent.
    ASSERT_TRUE(qttest::WaitUntil([window] { return window->isActiveWindow(); }));
    QTest::keyClick(window, Qt::Key_H, Qt::ControlModifier);
    // Ctrl+J has no action here; a count of 2 would mean the binding ignores which letter is
    // pressed.
    QTest::keyClick(window, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1) << "its caption's Ctrl+H, and nothing for Ctrl+J";

    QTemporaryDir folder;
    const std::string path = folder.filePath("owned.png").toStdString();
    EXPECT_EQ(owned.PictureExtension, "png");
    ASSERT_TRUE(owned.SavePicture(path));
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), window->size());

    int unloads = 0;
    owned.Unload = [&] { ++unloads; };
    window->close();
    // The widget is hidden by a close, not destroyed, so the same pointer stays usable for the
    // second Show.
    ASSERT_TRUE(qttest::WaitUntil([window] { return window->isHidden(); }));
    owned.Show();
    EXPECT_TRUE(window->isVisible()) << "shown again after its close";
    window->close();
    ASSERT_TRUE(qttest::WaitUntil([window] { return window->isHidden(); }));
    // Unload runs once per close, so showing the window again must not use up or double the hook.
    EXPECT_EQ(unloads, 2);
}

}  // namespace
