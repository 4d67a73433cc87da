// The event rules the window's procedures rely on, on the control model alone: programmatic changes
// raise Click only on change, at once and nested; outside events wait while a handler runs and are
// delivered inside DoEvents; ticks never nest; a message box returns once the user has closed it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/form.h"

namespace {

ui::ControlRow Named(const std::string& name)
{
    ui::ControlRow made;
    made.name = name;
    made.caption = name;
    made.width = 600;
    made.height = 300;
    return made;
}

class EventRules : public ::testing::Test {
protected:
    EventRules()
    {
        list.AddItem("a");
        list.AddItem("b");
        list.AddItem("c");
        box.Click = [this] { log.push_back("box=" + std::to_string(box.Value())); };
        list.Click = [this] { log.push_back("list=" + std::to_string(list.ListIndex())); };
        button.Click = [this] { log.push_back("button"); };
        other.Click = [this] { log.push_back("other"); };
        timer.Enabled(true);
        timer.Interval(10);
        timer.Tick = [this] { log.push_back("tick"); };
    }

    ui::Runtime& runtime() { return form.runtime(); }

    ui::Form form{"Rules", 6000, 6000, ui::Font{"MS Sans Serif", 9.75}};
    ui::CheckBox box{form, Named("box")};
    ui::ComboBox list{form, Named("list")};
    ui::CommandButton button{form, Named("button")};
    ui::CommandButton other{form, Named("other")};
    ui::Timer timer{form, Named("timer")};
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Rule 1: a check box's Value and a list's ListIndex raise Click when they change, and only then.
TEST_F(EventRules, ProgrammaticChangeRaisesClickOnlyWhenTheValueChanges)
{
    struct Case {
        const char* legend;
        int initial;
        int set;
        Log expected;
    };
    const Case boxCases[] = {
        {"tick", 0, 1, {"box=1"}},
        {"clear", 1, 0, {"box=0"}},
        {"already ticked", 1, 1, {}},
        {"already clear", 0, 0, {}},
    };
    for (const Case& c : boxCases) {
        SCOPED_TRACE(c.legend);
        box.setValueWithoutClick(c.initial);
        log.clear();
        box.Value(c.set);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(box.Value(), c.set);
    }

    const Case listCases[] = {
        {"select", -1, 1, {"list=1"}},
        {"another", 0, 2, {"list=2"}},
        {"none", 2, -1, {"list=-1"}},
        {"same item", 1, 1, {}},
        {"still none", -1, -1, {}},
    };
    for (const Case& c : listCases) {
        SCOPED_TRACE(c.legend);
        list.Click = nullptr;
        list.ListIndex(c.initial);
        list.Click = [this] { log.push_back("list=" + std::to_string(list.ListIndex())); };
        log.clear();
        list.ListIndex(c.set);
        EXPECT_EQ(log, c.expected);
    }
}

// Rule 2: the handler runs inside the statement that changed the value, sees the new value, and a
// change it makes runs its own handler to the end before it goes on.
TEST_F(EventRules, ClickRunsInsideTheSetterAndHandlersNest)
{
    box.Click = [this] {
        log.push_back("box begins, value " + std::to_string(box.Value()));
        list.ListIndex(2);
        log.push_back("box ends");
    };
    list.Click = [this] { log.push_back("list=" + std::to_string(list.ListIndex())); };

    box.Value(1);
    log.push_back("after the statement");

    EXPECT_EQ(log, (Log{"box begins, value 1", "list=2", "box ends", "after the statement"}));
}

// Rule 3: a user action arriving while a handler runs waits for it to return, unless the handler
// yields; with no handler running it is delivered at once.
TEST_F(EventRules, OutsideEventsWaitForTheRunningHandlerOrItsYield)
{
    other.userClick();
    EXPECT_EQ(log, (Log{"other"})) << "nothing runs: delivered at once";

    log.clear();
    button.Click = [this] {
        other.userClick();
        box.userClick();
        log.push_back("button ends");
    };
    button.userClick();
    EXPECT_EQ(log, (Log{"button ends", "other", "box=1"})) << "delivered in order after the handler";

    log.clear();
    button.Click = [this] {
        other.userClick();
        log.push_back("before the yield");
        runtime().DoEvents();
        log.push_back("after the yield");
    };
    button.userClick();
    EXPECT_EQ(log, (Log{"before the yield", "other", "after the yield"}));
    EXPECT_EQ(runtime().pendingEvents(), 0u);
}

// Rule 3, with the toolkit's own queue: what the toolkit hands over during DoEvents (the user clicked
// meanwhile) runs inside that DoEvents; a handler so entered does not inherit the yield, so what
// arrives during it waits for it to return.
TEST_F(EventRules, EventsFromTheToolkitRunInsideDoEventsButNotInsideAHandlerItStarted)
{
    runtime().processPendingHook = [this] {
        runtime().processPendingHook = nullptr;  // the user clicks once
        other.userClick();
    };
    other.Click = [this] {
        log.push_back("other begins");
        box.userClick();
        log.push_back("other ends");
    };
    button.Click = [this] {
        log.push_back("button yields");
        runtime().DoEvents();
        log.push_back("button goes on");
    };

    button.userClick();

    EXPECT_EQ(log, (Log{"button yields", "other begins", "other ends", "box=1", "button goes on"}));
}

// Rule 4: a timer expiry is never delivered while a Tick handler runs, also not from a yield inside
// it; one that arrives while another handler runs is delivered, once, when that handler returns.
TEST_F(EventRules, TicksNeverNest)
{
    int depth = 0;
    int deepest = 0;
    int ticks = 0;
    timer.Tick = [&] {
        ++ticks;
        deepest = std::max(deepest, ++depth);
        timer.expire();  // the interval runs out again during the tick
        runtime().DoEvents();
        timer.expire();
        runtime().DoEvents();
        --depth;
    };

    timer.expire();

    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(runtime().pendingEvents(), 0u) << "expiries during the tick are dropped";
}

TEST_F(EventRules, AnExpiryDuringAnotherHandlerWaitsAndIsDeliveredOnce)
{
    button.Click = [this] {
        timer.expire();
        timer.expire();
        log.push_back("button ends");
    };
    button.userClick();
    EXPECT_EQ(log, (Log{"button ends", "tick"}));

    log.clear();
    button.Click = [this] {
        timer.expire();
        timer.Enabled(false);  // switched off before the expiry is delivered
        log.push_back("button ends");
    };
    button.userClick();
    EXPECT_EQ(log, (Log{"button ends"}));

    log.clear();
    timer.expire();
    EXPECT_EQ(log, (Log{})) << "a disabled timer does not tick";
}

// Rule 5: MsgBox returns once the box is closed (the hook returns); meanwhile nothing is delivered to
// the window's handlers, since the box is no yield.
TEST_F(EventRules, MessageBoxReturnsWhenClosedAndDeliversNothingMeanwhile)
{
    ui::MessageBoxRequest shown;
    runtime().messageBoxHook = [&](const ui::MessageBoxRequest& request) {
        shown = request;
        timer.expire();
        other.userClick();
        log.push_back("box closed");
    };
    button.Click = [this] {
        runtime().MsgBox({"Unsupported Hardware", "line 1\r\nline 2"});
        log.push_back("after MsgBox");
    };

    button.userClick();

    EXPECT_EQ(shown.title, "Unsupported Hardware");
    EXPECT_EQ(shown.text, "line 1\r\nline 2");
    EXPECT_EQ(log, (Log{"box closed", "after MsgBox", "tick", "other"}));
}

}  // namespace
