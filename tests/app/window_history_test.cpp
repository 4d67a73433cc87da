// The window records its unit while it is open: opened, the settings it sends with their old and new
// values, the factory reset, and the unit gone when unplugged; on the simulated bus's clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/lifecycle.h"
#include "app/main_window.h"
#include "app/window_history.h"
#include "handlers/factory_reset.h"
#include "handlers/frequency.h"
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
    app::WindowHistory history(form, ":memory:", [&] { return BusStartMs + static_cast<std::int64_t>(bus.nowMs()); });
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
    // Ten more steps, 100 ms of bus time, let the window notice the loss; the recorder must be
    // gone by then, while the store stays readable.
    for (int i = 0; i < 10; ++i) {
        bus.advance(10);
        form.Timer.expire();
    }
    EXPECT_EQ(history.recorder(), nullptr);

    const auto events = history.store().events(u"WIN-1", BusStartMs, BusStartMs + 3600 * 1000);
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
    // 2000 steps of 10 ms and the later 1000 ms make 21 s with the unit attached; the bound leaves
    // slack instead of pinning an exact count.
    EXPECT_GE(samples, 19);
}

TEST(WindowHistory, TellsOnceThatTheStoreWasDamaged)
{
    const auto folder = std::filesystem::temp_directory_path() / ("tempravox-window-history-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "history.sqlite").string();
    // The temporary stream closes at the end of this statement, so the 5000 bytes are written
    // before the history opens the path. They lack the header an SQLite database starts with.
    std::ofstream(path) << std::string(5000, 'x');
    sim::SimulatedPlatform bus;
    sim::UnitDescription d = sim::UnitOfThisBuild();
    d.serial = U"WIN-2";
    bus.attach(d);
    app::MainWindow form{bus};
    std::vector<ui::MessageBoxRequest> boxes;
    // Set before the history exists, so that a box raised as early as its constructor is counted
    // too.
    form.runtime().messageBoxHook = [&](const ui::MessageBoxRequest& box) { boxes.push_back(box); };
    {
        app::WindowHistory history(form, path, [&] { return BusStartMs + static_cast<std::int64_t>(bus.nowMs()); });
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

}  // namespace
