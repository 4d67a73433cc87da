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
    EXPECT_EQ(main.Label6.actionKey(), 'H') << "Ctrl+H clicks the status line's caption wherever the focus is";

    // The user switches units: the window stays on the unit it shows, the new one joins its list, and
    // opening it again shows the open unit.
    const int other = main.SerNo.ListIndex() == 0 ? 1 : 0;
    main.SerNo.userSelect(other);
    ASSERT_NE(main.unit.serial(), shown);
    link.window().Refresh.expire();
    EXPECT_EQ(link.window().serial, shown);
    main.Status.userClick();
    EXPECT_EQ(link.window().serial, main.unit.serial());
    EXPECT_EQ(link.window().Caption(), "History of " + std::string(main.unit.serial().begin(), main.unit.serial().end()));

    link.window().userClose();
    EXPECT_FALSE(link.window().Refresh.Enabled()) << "closed, it stops refreshing";
}

// No unit attached: Ctrl+H still opens the window, on the unit seen last, and the picker offers every
// unit of both stores by its whole serial with the time it was last seen.
TEST(HistoryLinkWithoutUnit, ThePickerListsEveryRecordedUnit)
{
    constexpr std::int64_t NowMs = 1798196700000;
    history::Store user(":memory:");
    history::Store system(":memory:");
    const auto recordAt = [](history::Store& store, const std::u16string& serial, std::int64_t atMs) {
        std::int64_t clockMs = atMs;
        history::Recorder recorder(store, serial, "window", [&clockMs] { return clockMs; });
        recorder.opened("");
        recorder.statusFlags(0x03);
        recorder.tick();
        clockMs += 5000;
        recorder.tick();
    };  // the recorder's end is the unit gone, its last sight
    recordAt(user, u"TVX-LONG-SERIAL-0001", NowMs - 3 * 3600000);
    recordAt(system, u"TVX-MONITORED", NowMs - 3600000);

    sim::SimulatedPlatform bus;
    app::MainWindow main{bus};
    app::HistoryLink link{main, user, [] { return NowMs; }, &system};
    main.ShowRequested = [] {};
    int shown = 0;
    link.window().ShowRequested = [&shown] { ++shown; };
    main.raiseLoad();
    ASSERT_FALSE(main.unit.isOpen());

    main.Label6.userClick();
    EXPECT_EQ(shown, 1) << "opened with no unit open";
    const history_window::frmHistory& window = link.window();
    EXPECT_EQ(window.Unit.items(), (std::vector<std::string>{"TVX-MONITORED  (last seen 2026.12.25 10:05:05)",
                                                             "TVX-LONG-SERIAL-0001  (last seen 2026.12.25 08:05:05)"}));
    EXPECT_EQ(window.serial, u"TVX-MONITORED") << "the unit seen last";
    EXPECT_EQ(window.shown, &system);
    EXPECT_FALSE(window.Events.rows().empty());

    link.window().Unit.userSelect(1);
    EXPECT_EQ(window.serial, u"TVX-LONG-SERIAL-0001");
    EXPECT_EQ(window.shown, &user);
    EXPECT_EQ(window.Caption(), "History of TVX-LONG-SERIAL-0001");
}

}  // namespace
