// The History window reached from the main window: a click on the status line or its caption, and
// Ctrl+H, open it on the unit the main window shows; the tool tip says so; it follows a unit switch.
#include <gtest/gtest.h>

#include "app/history_link.h"
#include "app/main_window.h"
#include "sim/simulated_platform.h"

namespace {

class HistoryLinkTest : public ::testing::Test {
protected:
    HistoryLinkTest()
    {
        for (const char32_t* serial : {U"TVX-A", U"TVX-B"}) {
            sim::UnitDescription d = sim::UnitOfThisBuild();
            d.versionNumber = 0x0107;
            d.serial = serial;
            bus.attach(d).idleReportIntervalMs = 1000000;
        }
        main.ShowRequested = [] {};
        link.window().ShowRequested = [this] { ++historyShown; };
        main.raiseLoad();
        main.Timer.expire();
    }

    sim::SimulatedPlatform bus;
    history::Store store{":memory:"};
    app::MainWindow main{bus};
    app::HistoryLink link{main, store, [] { return std::int64_t{1798196700000}; }};
    int historyShown = 0;
};

TEST_F(HistoryLinkTest, TheStatusLineItsCaptionAndCtrlHOpenItOnTheOpenUnit)
{
    ASSERT_TRUE(main.unit.isOpen());
    const std::u16string shown = main.unit.serial();
    EXPECT_EQ(main.Status.ToolTipText(), app::StatusHistoryToolTip);
    EXPECT_EQ(main.Label6.ToolTipText(), app::StatusHistoryToolTip);

    main.Status.userClick();
    EXPECT_EQ(historyShown, 1);
    EXPECT_EQ(link.window().serial, shown);
    EXPECT_TRUE(link.window().Refresh.Enabled()) << "refreshed once a second while shown";

    main.Label6.userClick();
    EXPECT_EQ(historyShown, 2);
    EXPECT_EQ(main.Status.actionKey(), 'H') << "Ctrl+H clicks the status line wherever the focus is";

    // The user switches units: the next refresh shows the new one.
    const int other = main.SerNo.ListIndex() == 0 ? 1 : 0;
    main.SerNo.userSelect(other);
    ASSERT_NE(main.unit.serial(), shown);
    link.window().Refresh.expire();
    EXPECT_EQ(link.window().serial, main.unit.serial());

    link.window().userClose();
    EXPECT_FALSE(link.window().Refresh.Enabled()) << "closed, it stops refreshing";
}

}  // namespace
