// The window records its unit while it is open: opened, the settings it sends with their old and new
// values, the factory reset, and the unit gone when unplugged; on the simulated bus's clock. A unit the
// monitor records into the system store is left to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include <unistd.h>

#include "app/lifecycle.h"
#include "app/main_window.h"
#include "app/history_link.h"
#include "app/window_history.h"
#include "handlers/factory_reset.h"
#include "handlers/frequency.h"
#include "history_window/history_view.h"
#include "protocol/frequency_encoding.h"
#include "protocol/input_report.h"
#include "protocol/setting_names.h"
#include "sim/simulated_platform.h"
#include "sim/simulated_receiver.h"

namespace {

// Runs a main window with a history attached against a simulated unit, then reads back what the
// store holds; a second test starts from a damaged store file and counts the message boxes. The
// history takes its time from a lambda that adds the bus's milliseconds to BusStartMs, so event
// times follow the simulated clock and not the machine's. Each step advances the bus first and
// then expires the window's timer by hand. The bus is declared before the window and the window
// before the history, so each outlives what refers to it.
constexpr std::int64_t BusStartMs = 1796083200000LL;  // 2026-12-01T00:00:00Z at the bus's 0

TEST(WindowHistory, RecordsWhatTheWindowDoesWhileAUnitIsOpen)
{
    sim::SimulatedPlatform bus;
    sim::UnitDescription d = sim::UnitOfThisBuild();
    d.serial = U"WIN-1";
    sim::SimulatedUnit& unit = bus.attach(d);
    unit.setReceiver(std::make_unique<sim::SimulatedReceiver>(3));
    app::MainWindow form{bus};
    app::WindowHistory history(form, ":memory:", "", [&] { return BusStartMs + static_cast<std::int64_t>(bus.nowMs()); });
    ASSERT_EQ(form.history, &history);

    form.raiseLoad();
    for (int i = 0; i < 2000; ++i) {  // 20 s
        bus.advance(10);
        form.Timer.expire();
    }
    ASSERT_NE(history.recorder(), nullptr);
    form.Out1Freq.Text("5000000");
    handlers::FindFreq_Click(form);
    form.OUT1EN.Value(0);  // its Click sends
    bus.advance(1000);
    form.Timer.expire();
    bus.detach(unit);
    for (int i = 0; i < 10; ++i) {
        bus.advance(10);
        form.Timer.expire();
    }
    EXPECT_EQ(history.recorder(), nullptr);

    const auto events = history.store().events(u"WIN-1", BusStartMs, BusStartMs + 3600 * 1000).value();
    std::vector<std::string> seen;
    for (const history::Event& e : events) {
        seen.push_back(std::string(history::EventKindName(e.kind)) + (e.detail.empty() ? "" : " " + e.detail));
        EXPECT_EQ(e.face, "window");
    }
    const std::vector<std::string> expected{"unit-opened", "setting-changed frequency 10000000 -> 5000000",
                                            "setting-changed output on -> off", "unit-gone unplugged or failing"};
    EXPECT_EQ(seen, expected);
    int samples = 0;
    history.store().forEachSample(u"WIN-1", BusStartMs, BusStartMs + 3600 * 1000, [&](const history::Sample& s) {
        ++samples;
        EXPECT_TRUE(s.outputOn.has_value());
        return true;
    });
    EXPECT_GE(samples, 19);
}

TEST(WindowHistory, TellsOnceThatTheStoreWasDamaged)
{
    const auto folder = std::filesystem::temp_directory_path() / ("tempravox-window-history-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "history.sqlite").string();
    std::ofstream(path) << std::string(5000, 'x');
    sim::SimulatedPlatform bus;
    sim::UnitDescription d = sim::UnitOfThisBuild();
    d.serial = U"WIN-2";
    bus.attach(d);
    app::MainWindow form{bus};
    std::vector<ui::MessageBoxRequest> boxes;
    form.runtime().messageBoxHook = [&](const ui::MessageBoxRequest& box) { boxes.push_back(box); };
    {
        app::WindowHistory history(form, path, "", [&] { return BusStartMs + static_cast<std::int64_t>(bus.nowMs()); });
        form.raiseLoad();
        for (int i = 0; i < 300; ++i) {
            bus.advance(10);
            form.Timer.expire();
        }
        form.userClose();
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "History");
    EXPECT_NE(boxes[0].text.find("damaged"), std::string::npos);
    std::filesystem::remove_all(folder);
}

// The monitor's store beside the user's: while its claim on the unit is live, the window writes no
// sample and no event of its own deriving into the user's store (only the settings it sends), and the
// History window reads the monitor's store. Without that store, or once its claim lapsed, the window
// records the unit itself.
TEST(WindowHistory, LeavesToTheMonitorAUnitItRecords)
{
    struct Case {
        const char* name;
        bool monitorStore;
        std::int64_t monitorUntilMs;  // bus time the monitor last runs; below 0: it claimed long ago and stopped
        bool recordedFromOpening;     // by the window
        int minSamples, maxSamples;   // of the window's, in 40 s
        bool shownFromMonitor;
    };
    constexpr std::int64_t RunMs = 40 * 1000;
    const Case cases[] = {
        {"no system store", false, 0, true, 38, 41, false},
        {"a claim that lapsed before", true, -1, true, 38, 41, false},
        {"a live claim", true, RunMs, false, 0, 0, true},
        // Last renewed at 5 s, lapsed at 20 s: taken over at the window's next commit.
        {"a claim that lapses while open", true, 9000, false, 14, 21, false},
    };
    const auto folder = std::filesystem::temp_directory_path() / ("tempravox-window-monitor-" + std::to_string(getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string systemPath = (folder / "system.sqlite").string();
        sim::SimulatedPlatform bus;
        const auto clock = [&] { return BusStartMs + static_cast<std::int64_t>(bus.nowMs()); };
        sim::UnitDescription d = sim::UnitOfThisBuild();
        d.serial = U"WIN-3";
        bus.attach(d).setReceiver(std::make_unique<sim::SimulatedReceiver>(3));

        std::optional<history::Store> system;
        std::optional<history::Recorder> monitor;
        if (c.monitorStore) {
            system.emplace(systemPath);
            if (c.monitorUntilMs < 0) {
                ASSERT_TRUE(system->claim(u"WIN-3", 7, BusStartMs - history::LeaseTimeoutMs - 5000).held);
            } else {
                monitor.emplace(*system, u"WIN-3", "monitor", clock);
                monitor->opened();
                monitor->statusFlags(protocol::StatusAntennaOk | protocol::StatusGpsSignalOk);
            }
        }
        app::MainWindow form{bus};
        app::WindowHistory history(form, ":memory:", systemPath, clock);
        app::HistoryLink link(form, history.store(), clock, &history.systemStore());
        link.window().ShowRequested = [] {};
        form.raiseLoad();
        for (int i = 0; i < RunMs / 10; ++i) {
            bus.advance(10);
            form.Timer.expire();
            if (monitor && static_cast<std::int64_t>(bus.nowMs()) <= c.monitorUntilMs)
                monitor->statusFlags(protocol::StatusAntennaOk | protocol::StatusGpsSignalOk);
            if (i == RunMs / 20) {
                form.Out1Freq.Text("5000000");
                handlers::FindFreq_Click(form);
            }
        }

        const std::int64_t nowMs = clock();
        int samples = 0;
        history.store().forEachSample(u"WIN-3", 0, nowMs, [&](const history::Sample&) {
            ++samples;
            return true;
        });
        EXPECT_GE(samples, c.minSamples);
        EXPECT_LE(samples, c.maxSamples);
        std::vector<std::string> kinds;
        const auto recorded = history.store().events(u"WIN-3", 0, nowMs).value();
        for (const history::Event& e : recorded)
            kinds.emplace_back(history::EventKindName(e.kind));
        ASSERT_FALSE(kinds.empty());
        EXPECT_EQ(kinds.front(), c.recordedFromOpening ? "unit-opened" : "setting-changed");
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), "setting-changed"), kinds.end())
            << "the window's own change stays in the user's store";

        link.open();
        const history::Store& expected = c.shownFromMonitor ? history.systemStore() : history.store();
        EXPECT_EQ(&link.storeFor(u"WIN-3"), &expected);
        EXPECT_EQ(link.window().shown, &expected);
        std::vector<ui::ListView::Row> rows;
        const auto events = expected.events(u"WIN-3", 0, nowMs).value();
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            rows.push_back(history_window::EventRow(*it));
        EXPECT_EQ(link.window().Events.rows(), rows);
        form.userClose();
    }
    std::filesystem::remove_all(folder);
}

// The frequency recorded is the frequency the unit was sent, typed at the edges of its encoding: a
// fraction that rounds up into the next whole hertz, the top of the range with half a hertz, and a
// fraction exactly half a step (2^-33 Hz) and one and a half steps above a whole hertz, which round
// to the even step.
TEST(WindowHistory, RecordsTheFrequencyTheUnitWasSent)
{
    sim::SimulatedPlatform bus;
    sim::UnitDescription d = sim::UnitOfThisBuild();
    d.serial = U"WIN-4";
    sim::SimulatedUnit& unit = bus.attach(d);
    app::MainWindow form{bus};
    app::WindowHistory history(form, ":memory:", "", [&] { return BusStartMs + static_cast<std::int64_t>(bus.nowMs()); });
    form.raiseLoad();
    const auto run = [&](int ms) {
        for (int i = 0; i < ms / 10; ++i) {
            bus.advance(10);
            form.Timer.expire();
        }
    };
    run(2000);
    ASSERT_NE(history.recorder(), nullptr);

    const struct {
        const char* typed;
        std::uint32_t wholeHertz, fraction;  // as the unit holds it
    } cases[] = {
        {"0.99999999999", 1, 0},
        {"1600000000.5", 1600000000, 0x80000000u},
        {"2.000000000116415321826934814453125", 2, 0},
        {"2.000000000349245965480804443359375", 2, 2},
        {"0.9", 0, 3865470566u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        form.Out1Freq.Text(c.typed);
        handlers::FindFreq_Click(form);
        run(static_cast<int>(history::CommitIntervalMs) + 1500);  // a commit with a second at the new value
        const sim::UnitSettings& held = unit.configuration().settings();
        ASSERT_EQ(held.frequencyHz, c.wholeHertz);
        ASSERT_EQ(held.frequencyFraction, c.fraction);
        const double sent = protocol::DecodeFrequency({c.wholeHertz, c.fraction});

        const auto events = history.store().events(u"WIN-4", BusStartMs, BusStartMs + 3600 * 1000).value();
        ASSERT_FALSE(events.empty());
        const std::string detail = events.back().detail;
        EXPECT_EQ(detail.substr(detail.rfind(' ') + 1), protocol::HertzText(sent));
        std::optional<double> recorded;
        history.store().forEachSample(u"WIN-4", BusStartMs, BusStartMs + 3600 * 1000, [&](const history::Sample& s) {
            recorded = s.frequencyHz;
            return true;
        });
        ASSERT_TRUE(recorded);
        EXPECT_EQ(std::llround(*recorded * 1000), std::llround(sent * 1000)) << "the store keeps millihertz";
    }

    // The computer's clock set from the unit: its time in the one UTC spelling.
    history.clockSet({2024, 2, 4, 29, 23, 59, 59, 7});
    const auto events = history.store().events(u"WIN-4", BusStartMs, BusStartMs + 3600 * 1000).value();
    EXPECT_EQ(events.back().detail, "to 2024-02-29T23:59:59.007Z");
}

#ifndef _WIN32
// The monitor's store in a folder this user may not search (its group's, 0750): the window starts and
// records into the user's store, and the History window says once which group may read the monitor's.
TEST(WindowHistory, AMonitorStoreThisUserMayNotReadIsSaidOnceInTheHistoryWindow)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder: run as an ordinary user (CI does)";
    const auto folder = std::filesystem::temp_directory_path() / ("tempravox-window-locked-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "system");
    const std::string systemPath = (folder / "system" / "history.sqlite").string();
    history::Store(systemPath).commit(0);
    std::filesystem::permissions(folder / "system", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const struct Unlock {
        std::filesystem::path folder;
        ~Unlock()
        {
            std::filesystem::permissions(folder / "system", std::filesystem::perms::owner_all);
            std::filesystem::remove_all(folder);
        }
    } unlock{folder};

    sim::SimulatedPlatform bus;
    const auto clock = [&] { return BusStartMs + static_cast<std::int64_t>(bus.nowMs()); };
    sim::UnitDescription d = sim::UnitOfThisBuild();
    d.serial = U"WIN-5";
    bus.attach(d).setReceiver(std::make_unique<sim::SimulatedReceiver>(3));
    app::MainWindow form{bus};
    std::vector<std::string> boxes;
    form.runtime().messageBoxHook = [&](const ui::MessageBoxRequest& box) { boxes.push_back(box.text); };
    app::WindowHistory history(form, (folder / "user.sqlite").string(), systemPath, clock);
    app::HistoryLink link(form, history.store(), clock, &history.systemStore());
    link.window().ShowRequested = [] {};
    form.raiseLoad();
    for (int i = 0; i < 300; ++i) {
        bus.advance(10);
        form.Timer.expire();
    }
    EXPECT_TRUE(boxes.empty()) << "nothing is said before the History window opens";
    link.open();
    link.window().userClose();
    link.open();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("is not readable by this user: members of the group "), std::string::npos) << boxes[0];
    EXPECT_EQ(link.window().shown, &history.store());
    EXPECT_FALSE(history.store().events(u"WIN-5", 0, clock()).value_or(std::vector<history::Event>{}).empty()) << "the user's own store records";
    form.userClose();
}
#endif

}  // namespace
