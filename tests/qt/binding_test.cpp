// The binding on a small form of its own: model changes reach the widgets, the user's input reaches the
// model as the same calls a user's action makes (one event per action, none from mirroring), the
// runtime's hooks, the timer and closing the window.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "qt_test_support.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/qt/qt_binding.h"

namespace {

// Positions and sizes are in twips, 15 to a pixel, so the default place is 10, 10 and the default
// size 100 by 24 pixels. The caption repeats the name, which gives the label and the button a text
// from the start.
ui::ControlRow Place(const std::string& name, float left = 150, float top = 150, float width = 1500,
                     float height = 360, ui::Control* parent = nullptr, int index = -1)
{
    ui::ControlRow made;
    made.name = name;
    made.caption = name;
    made.left = left;
    made.top = top;
    made.width = width;
    made.height = height;
    made.parent = parent;
    made.index = index;
    return made;
}

// A form with one control of each kind the user can act on, and a picture box with an array in it.
struct TestForm : ui::Form {
    // The body runs after the members below are built, so the label exists by then. The text and
    // the key given here are what the accessibility test expects back as "Press it" and Ctrl+L.
    TestForm() : ui::Form("Binding", 6000, 4500, ui::Font{"MS Sans Serif", 9.75}) { label.Action("Press it", 'L'); }

    ui::CheckBox box{*this, Place("box", 150, 150)};
    ui::ComboBox list{*this, Place("list", 150, 600)};
    ui::TextBox text{*this, Place("text", 150, 1050, 2500, 480)};
    ui::CommandButton button{*this, Place("button", 3000, 150)};
    ui::Label label{*this, Place("label", 3000, 600, 2000, 270)};
    ui::Timer timer{*this, Place("timer", 0, 0, 0, 0)};
    ui::PictureBox picture{*this, Place("picture", 150, 1800, 4500, 1500)};
    // Members are built in the order they are declared: the picture has to come before the bar
    // placed in it, and the bar before the array that takes it as element 0.
    ui::Shape bar0{*this, Place("bar", 150, 150, 300, 600, &picture, 0)};
    ui::ControlArray<ui::Shape> bar{bar0};
};

// Handlers on the form write each event to one list, and the tests compare the whole list, so a
// missing, doubled or misplaced event fails. The application base is constructed before the
// members, because Qt needs a QApplication before the first widget.
class BindingTest : public ::testing::Test, protected qttest::WithApplication {
protected:
    BindingTest()
    {
        form.box.Click = [this] { events.push_back("box=" + std::to_string(form.box.Value())); };
        form.list.Click = [this] { events.push_back("list=" + std::to_string(form.list.ListIndex())); };
        form.button.Click = [this] { events.push_back("button"); };
        form.label.Click = [this] { events.push_back("label"); };
        form.text.KeyPress = [this](int code) { events.push_back("key " + std::to_string(code)); };
        form.Unload = [this] { events.push_back("unload"); };
        form.Show();
        binding.window().activateWindow();
        // A widget has the keyboard focus only while its window is the active one, so the tests
        // that wait for hasFocus() depend on this.
        qttest::WaitUntil([this] { return binding.window().isActiveWindow(); }, 1000);
    }

    template <typename W>
    W* widget(const char* name) const
    {
        // The lookup goes by object name, which is the control's name, or name and index for an
        // added array element, as in "bar(1)". It yields null if no widget of that type has the
        // name.
        return binding.window().findChild<W*>(name);
    }

    TestForm form;
    // Declared after the form it is built from, so it is destroyed first and does not outlive it.
    ui::qt::Binding binding{form};
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(BindingTest, ModelChangesShowInTheWidgetsAndRaiseNothingMore)
{
    auto* label = widget<QLabel>("label");
    form.label.Caption(" Acme Ltd");
    form.label.Left(4500);
    form.label.Width(1200);
    form.label.Enabled(false);
    form.label.BackStyle(0);
    EXPECT_EQ(label->text(), " Acme Ltd");
    // In pixels: 4500 / 15 = 300, the untouched top 600 / 15 = 40, 1200 / 15 = 80 and the
    // untouched height 270 / 15 = 18.
    EXPECT_EQ(label->geometry(), QRect(300, 40, 80, 18));
    EXPECT_FALSE(label->isEnabled());
    EXPECT_FALSE(label->autoFillBackground());
    form.label.Visible(false);
    EXPECT_TRUE(label->isHidden());

    auto* box = widget<QCheckBox>("box");
    form.box.Value(1);
    EXPECT_TRUE(box->isChecked());
    form.box.Value(0);
    EXPECT_FALSE(box->isChecked());

    auto* list = widget<QComboBox>("list");
    form.list.AddItem("SN-1");
    // Inserting at 0 moves SN-1 to index 1, which is the entry selected next.
    form.list.AddItem("SN-0", 0);
    form.list.ListIndex(1);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), "SN-0");
    EXPECT_EQ(list->currentText(), "SN-1");
    form.list.Clear();
    EXPECT_EQ(list->count(), 0);

    auto* text = widget<QLineEdit>("text");
    form.text.Text("12345");
    form.text.BackColor(ui::Color{255, 0, 0});
    form.text.SetFocus();
    // A caret position past the end is brought back to the text's length, here 5.
    form.text.SelStart(99);
    EXPECT_EQ(text->text(), "12345");
    EXPECT_EQ(text->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_TRUE(qttest::WaitUntil([text] { return text->hasFocus(); }));
    EXPECT_EQ(text->cursorPosition(), 5);

    // Setting Value or ListIndex from code raises Click in the model. If the binding took the
    // widget's own change for user input, each of these would appear twice. Adding items and
    // clearing the list raise nothing.
    EXPECT_EQ(events, (Events{"box=1", "box=0", "list=1"})) << "the model's own events, once each";
}

TEST_F(BindingTest, ArrayElementsGetWidgetsInTheirContainerAndComeToTheFront)
{
    form.bar.Load(1);
    auto* element = widget<QWidget>("bar(1)");
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(widget<QWidget>("picture")->isAncestorOf(element));
    EXPECT_TRUE(element->isHidden()) << "a new element starts hidden";
    // 150 / 15 = 10 for left and top, 300 / 15 = 20 wide and 600 / 15 = 40 high, all taken over
    // from element 0.
    EXPECT_EQ(element->geometry(), QRect(10, 10, 20, 40)) << "placed as element 0";

    // Two elements on the same place: the one brought to the front is drawn.
    form.bar(0).FillColor({0, 0, 255});
    form.bar(1).FillColor({0, 255, 0});
    form.bar(1).Visible(true);
    auto* area = element->parentWidget();
    // Both bars cover x 10 to 29 and y 10 to 49 of the picture, so the pixel at 20, 30 has the
    // colour of whichever is on top. The later element starts in front, until ZOrder raises
    // element 0.
    EXPECT_EQ(area->grab().toImage().pixelColor(20, 30), QColor(0, 255, 0));
    form.bar(0).ZOrder();
    EXPECT_EQ(area->grab().toImage().pixelColor(20, 30), QColor(0, 0, 255));
}

TEST_F(BindingTest, ALabelBroughtToTheFrontStaysBelowWindowedControls)
{
    form.label.Left(form.button.Left());
    form.label.Top(form.button.Top());
    // The label now lies over the button. A plain raise in Qt would put it above the button, where
    // it would hide it and take its clicks.
    form.label.ZOrder();
    const QObjectList stack = binding.window().children();  // bottom first
    EXPECT_LT(stack.indexOf(widget<QLabel>("label")), stack.indexOf(widget<QPushButton>("button")));
    EXPECT_LT(stack.indexOf(widget<QLabel>("label")), stack.indexOf(widget<QCheckBox>("box")));
}

TEST_F(BindingTest, AUserClickRaisesClickExactlyOnce)
{
    auto* box = widget<QCheckBox>("box");
    // A check box reacts only on its indicator and its text. The widget is 100 pixels wide with a
    // short caption, so a click at the centre could miss both; 8 pixels from the left hits the
    // indicator.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_EQ(events, (Events{"box=1"}));
    EXPECT_EQ(form.box.Value(), 1);
    EXPECT_TRUE(box->isChecked());
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(events, (Events{"box=1", "box=0"}));
    EXPECT_FALSE(box->isChecked());

    events.clear();
    QTest::mouseClick(widget<QPushButton>("button"), Qt::LeftButton);
    QTest::mouseClick(widget<QLabel>("label"), Qt::LeftButton);
    EXPECT_EQ(events, (Events{"button", "label"}));

    events.clear();
    form.list.AddItem("SN-0");
    form.list.AddItem("SN-1");
    auto* list = widget<QComboBox>("list");
    list->setFocus();
    // Nothing is selected after the items are added, so the first Down picks index 0 and the
    // second index 1.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(events, (Events{"list=0", "list=1"}));
    EXPECT_EQ(form.list.ListIndex(), 1);
}

// A wheel turned over a list on its way down the window must not pick a unit or a setting.
TEST_F(BindingTest, AWheelOverAListWithoutFocusChangesNothingAndIsPassedOn)
{
    form.list.AddItem("SN-0");
    form.list.AddItem("SN-1");
    form.list.AddItem("SN-2");
    form.list.ListIndex(1);
    events.clear();
    auto* list = widget<QComboBox>("list");
    auto* text = widget<QLineEdit>("text");
    // One notch is 120 units, and a negative value turns the wheel towards the later entries. The
    // return value tells whether the list kept the event; an ignored wheel event is left for the
    // parent.
    const auto turn = [&](int notches) {
        const QPointF at(list->width() / 2.0, list->height() / 2.0);
        QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
        return wheel.isAccepted();
    };

    // The focus is put elsewhere first, so the list surely does not have it. From index 1 a notch
    // would select entry 2, so an unchanged index means the wheel had no effect.
    text->setFocus();
    ASSERT_TRUE(qttest::WaitUntil([&] { return text->hasFocus(); }, 1000));
    EXPECT_FALSE(turn(1));
    EXPECT_FALSE(turn(2));
    EXPECT_EQ(events, Events{});
    EXPECT_EQ(form.list.ListIndex(), 1);
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_FALSE(list->hasFocus()) << "the wheel does not take the focus either";

    list->setFocus();
    ASSERT_TRUE(qttest::WaitUntil([&] { return list->hasFocus(); }, 1000));
    // The same notch as before, now with the focus, moves the selection from 1 to 2.
    EXPECT_TRUE(turn(1));
    EXPECT_EQ(events, (Events{"list=2"}));
}

TEST_F(BindingTest, AClickThatMustWaitIsShownOnlyWhenTheModelTakesIt)
{
    auto* box = widget<QCheckBox>("box");
    QSignalSpy shown(box, &QAbstractButton::toggled);
    // This replaces the fixture's handler. The box must still look unchecked inside it, because
    // the model has not accepted the click yet; the waiting click is handled after the handler
    // returns, hence "box=1" comes second.
    form.button.Click = [&] {
        // The user clicks while this handler runs and does not yield: the click waits.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        events.push_back(box->isChecked() ? "checked meanwhile" : "unchecked meanwhile");
    };
    form.button.userClick();
    EXPECT_EQ(events, (Events{"unchecked meanwhile", "box=1"}));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(shown.count(), 0) << "the box never toggles on its own, and mirroring is silent";
}

TEST_F(BindingTest, TypingRaisesKeyPressWithTheCharacterCodeAndEditsTheText)
{
    auto* text = widget<QLineEdit>("text");
    form.text.MaxLength(6);
    form.text.Text("");
    text->setFocus();
    QTest::keyClicks(text, "12");
    // The caret now stands between "1" and "2", so the Delete that follows removes the "2".
    QTest::keyClick(text, Qt::Key_Left);  // no character: no KeyPress
    QTest::keyClick(text, Qt::Key_Delete);
    for (const QString& typed : {QString::fromUtf8("\u00e9"), QString::fromUtf8("\u20ac")})
        QTest::sendKeyEvent(QTest::Click, text, Qt::Key_unknown, typed, Qt::NoModifier);
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "34567");

    // Return is reported as 13 without changing the text. The last key, 55, is the "7" that no
    // longer fits: KeyPress is raised for it although the limit of six characters keeps it out.
    EXPECT_EQ(events, (Events{"key 49", "key 50", "key 233", "key 63", "key 8", "key 13", "key 51", "key 52",
                              "key 53", "key 54", "key 55"}));
    // Delete takes the "2" after the caret; "é" goes in as its code-page byte, "€" (which the code page
    // lacks) as "?", which Backspace takes again; the box stops at six characters.
    EXPECT_EQ(form.text.Text(), "1\xe9" "3456");
    // The model holds é as the single byte 0xE9 while the widget holds the Unicode character, so
    // text is converted in both directions.
    EXPECT_EQ(text->text(), QString::fromUtf8("1\u00e93456"));
    EXPECT_EQ(form.text.SelStart(), text->cursorPosition());
}

// The model writes to the box only what changed: mirroring it again (a tick's colour, a focus request,
// the same text or limit) keeps the user's selection, while a caret the model moves still moves.
TEST_F(BindingTest, TheUsersSelectionSurvivesMirroringAndFocusRequests)
{
    auto* text = widget<QLineEdit>("text");
    form.text.MaxLength(15);
    form.text.Text("1000000000");
    form.text.SetFocus();
    ASSERT_TRUE(qttest::WaitUntil([text] { return text->hasFocus(); }));
    // Three steps left with Shift from the end select the last three zeros, with the anchor at
    // position 10 and the caret at 7.
    QTest::keyClick(text, Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(text, Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(text->selectedText(), "000");
    // QLineEdit::setText drops the selection even when the text is the same, so the binding has to
    // compare before it writes. The counter shows that the text was not rewritten.
    QSignalSpy rewritten(text, &QLineEdit::textChanged);

    for (int tick = 0; tick < 5; ++tick) {
        form.text.MaxLength(15);
        form.text.Text("1000000000");
        form.text.BackColor(ui::Color{255, 255, 255});
        form.text.Enabled(true);
        form.text.SetFocus();
        form.label.Caption("tick " + std::to_string(tick));
    }
    EXPECT_EQ(text->selectedText(), "000");
    EXPECT_EQ(rewritten.count(), 0);

    // Extending to the start selects all ten digits only if the anchor is still at the end, so
    // this checks more than the highlighted text.
    QTest::keyClick(text, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(text->selectedText(), "1000000000");
    form.text.SelStart(2);
    EXPECT_FALSE(text->hasSelectedText());
    EXPECT_EQ(text->cursorPosition(), 2);
}

// A control that loses its use while it has the focus leaves it to the window, not to the next control
// down the chain (each in turn, as the window disables them one by one).
TEST_F(BindingTest, TheFocusOfADisabledControlGoesToTheWindow)
{
    auto* text = widget<QLineEdit>("text");
    form.text.SetFocus();
    ASSERT_TRUE(qttest::WaitUntil([text] { return text->hasFocus(); }));
    // Qt by itself passes the focus of a widget being disabled to the next one in the tab chain.
    // The check below does not wait, so the focus has to be with the window when this call
    // returns.
    form.text.Enabled(false);
    EXPECT_EQ(QApplication::focusWidget(), &binding.window());
    form.text.Enabled(true);
    form.text.SetFocus();
    EXPECT_TRUE(qttest::WaitUntil([text] { return text->hasFocus(); }));
}

// A label's click is its action for assistive tools, and Ctrl plus its key from anywhere in the window;
// both are refused while the label is disabled, as a click is.
TEST_F(BindingTest, ALabelsClickIsItsActionAndItsShortcut)
{
    // This is the interface a screen reader would use, so the action is tested by the same route.
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(widget<QLabel>("label"));
    ASSERT_NE(label, nullptr);
    QAccessibleActionInterface* actions = label->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    const QString press = QAccessibleActionInterface::pressAction();
    EXPECT_EQ(actions->localizedActionName(press), "Press it");
    EXPECT_EQ(actions->keyBindingsForAction(press), QStringList{"Ctrl+L"});

    actions->doAction(press);
    QTest::keyClick(&binding.window(), Qt::Key_L, Qt::ControlModifier);
    // The shortcut's click may need the event loop to arrive, so the test waits for both events
    // before it disables the label.
    qttest::WaitUntil([this] { return events.size() >= 2; }, 1000);
    form.label.Enabled(false);
    actions->doAction(press);
    QTest::keyClick(&binding.window(), Qt::Key_L, Qt::ControlModifier);
    // The condition is never met, so this runs the event loop for the full 100 ms and gives a
    // wrongly raised click time to show up.
    qttest::WaitUntil([] { return false; }, 100);
    EXPECT_EQ(events, (Events{"label", "label"}));
}

TEST_F(BindingTest, LabelsShowMarkupLiterally)
{
    form.label.Caption("<b>x</b> &amp; <a href=\"http://x\">y</a>");
    auto* label = widget<QLabel>("label");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), "<b>x</b> &amp; <a href=\"http://x\">y</a>");
    // As rich text the label would show only "x & y". A wider size hint proves that the tags are
    // laid out as characters.
    EXPECT_GT(label->sizeHint().width(), label->fontMetrics().horizontalAdvance("x & y"));
}

TEST_F(BindingTest, TheTimerFollowsEnabledAndIntervalAndItsTicksNeverNest)
{
    auto* timer = binding.window().findChild<QTimer*>("timer");
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());

    int ticks = 0, depth = 0, deepest = 0;
    // Each tick sleeps 2 ms before each of five yields while the interval is 1 ms, so another tick
    // is due at every yield. If one ran inside the handler, the depth would reach 2.
    form.timer.Tick = [&] {
        ++ticks;
        deepest = std::max(deepest, ++depth);
        for (int i = 0; i < 5; ++i) {  // yields while the interval runs out again and again
            QThread::msleep(2);
            form.runtime().DoEvents();
        }
        --depth;
    };
    form.timer.Interval(1);
    form.timer.Enabled(true);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(qttest::WaitUntil([&] { return ticks >= 3; }));
    EXPECT_EQ(deepest, 1);

    // A new interval takes effect on the running timer without switching it off and on.
    form.timer.Interval(100);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 100);
    // The handler refers to local variables of this test, while the form lives until the fixture
    // is destroyed, so the timer is stopped before they go.
    form.timer.Enabled(false);
    EXPECT_FALSE(timer->isActive());
}

TEST_F(BindingTest, AWaitingTimerTicksOnceItsWaitableIsReadyOrItsLimitRunsOut)
{
    int ends[2];
    // The read end must not block: the handler reads until the pipe is empty, and a blocking read
    // would then hang the test.
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
    int ticks = 0;
    form.timer.Tick = [&] {
        ++ticks;
        char byte;
        while (read(ends[0], &byte, 1) == 1) {
        }
    };
    form.timer.Interval(1);
    form.timer.WaitFor(ends[0], 0);  // no limit
    form.timer.Enabled(true);
    qttest::WaitUntil([] { return false; }, 30);
    EXPECT_EQ(ticks, 0) << "intervals ran out, but there was nothing to read";

    // Two bytes bring one tick, because the handler drains the pipe. A byte left behind would keep
    // the pipe readable and cause further ticks.
    ASSERT_EQ(write(ends[1], "ab", 2), 2);
    EXPECT_TRUE(qttest::WaitUntil([&] { return ticks == 1; }));
    ASSERT_EQ(write(ends[1], "c", 1), 1);
    EXPECT_TRUE(qttest::WaitUntil([&] { return ticks == 2; }));

    form.timer.WaitFor(ends[0], 2);  // nothing to read, but the limit brings the tick all the same
    EXPECT_TRUE(qttest::WaitUntil([&] { return ticks >= 4; }));
    form.timer.Enabled(false);
    // The timer lets go of the descriptor before it is closed; a closed number can be given to
    // another file, which the timer would then be watching.
    form.timer.WaitFor(ui::Timer::NoWaitable, 0);
    close(ends[1]);
    close(ends[0]);
    // How many ticks the limit brought depends on timing, so the last check counts from here. Two
    // more show that the timer repeats and does not fire just once.
    const int stopped = ticks;
    form.timer.Enabled(true);  // the interval alone again
    EXPECT_TRUE(qttest::WaitUntil([&] { return ticks >= stopped + 2; }));
    form.timer.Enabled(false);
}

TEST_F(BindingTest, RuntimeHooks)
{
    EXPECT_EQ(form.runtime().TwipsPerPixelX, 15);

    bool delivered = false;
    QTimer::singleShot(0, [&] { delivered = true; });
    QThread::msleep(3);  // a yield moments after the toolkit delivered an event leaves it be
    form.runtime().DoEvents();
    EXPECT_TRUE(delivered) << "DoEvents lets the Qt event loop run";

    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QTimer::singleShot(5000, [] {  // keeps a broken box from hanging the test
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    // MsgBox returns only once the box is closed, so the inspection is queued beforehand and runs
    // in the event loop of the open box. If no box is found, the assertion leaves only this
    // lambda, and the five-second timer above closes whatever is modal.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        box->button(QMessageBox::Ok)->click();
    });
    form.runtime().MsgBox({"Unsupported Hardware", "<b>line 1</b>\r\nline 2"});
    EXPECT_EQ(title, "Unsupported Hardware");
    // The line break CR LF reaches the box as a single LF, and the tags stay in the text as they
    // are.
    EXPECT_EQ(text, "<b>line 1</b>\nline 2");
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(buttons, QMessageBox::Ok);
}

TEST_F(BindingTest, ClosingTheWindowRaisesUnloadOnceThenTheWindowGoes)
{
    int closed = 0;
    binding.Closed = [&] { ++closed; };
    QWidget& window = binding.window();
    // Both close requests come while the handler is running, so neither may raise Unload at once
    // or hide the window. They must end as a single "unload" after "still shown", with Closed
    // called once.
    form.button.Click = [&] {
        window.close();  // the user closes while a handler runs: Unload waits for it
        window.close();
        events.push_back(window.isVisible() ? "still shown" : "gone");
    };
    form.button.userClick();

    EXPECT_EQ(events, (Events{"still shown", "unload"}));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closed, 1);
}

}  // namespace

namespace {

TEST(RunForm, RaisesLoadRunsTheLoopAndReturnsOnceTheWindowIsClosedAndUnloaded)
{
    QApplication& application = qttest::Application();
    TestForm form;
    std::vector<std::string> events;
    // Load has to show the form itself; the zero timer below then finds the window visible.
    form.Load = [&] {
        events.push_back("load");
        form.Show();
    };
    form.Unload = [&] { events.push_back("unload"); };
    // Queued before the loop exists, so it runs only once RunForm has started it, after Load.
    // Exactly one top-level widget is expected, and closing it is what lets RunForm return.
    QTimer::singleShot(0, [&] {
        events.push_back(QApplication::topLevelWidgets().size() == 1 && QApplication::topLevelWidgets()[0]->isVisible()
                             ? "shown"
                             : "not shown");
        QApplication::topLevelWidgets()[0]->close();
    });

    EXPECT_EQ(ui::qt::RunForm(application, form), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"load", "shown", "unload"}));
}

}  // namespace

namespace {

// Only web addresses reach the desktop's browser; nothing else is handed to the opener.
TEST(OpenUrl, RefusesEverythingButHttpAndHttps)
{
    qttest::Application();
    // The list covers an empty string, an address without a scheme and several other schemes. An
    // accepted address would start the desktop's browser, so none is tried here.
    for (const char* url : {"", "www.example.com/x", "file:///etc/passwd", "ftp://example.com/", "javascript:alert(1)",
                            "mailto:someone@example.com"})
        EXPECT_FALSE(ui::qt::OpenUrl(url)) << url;
}

}  // namespace
