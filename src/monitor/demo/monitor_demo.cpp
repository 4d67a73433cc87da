#include "monitor/demo/monitor_demo.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>

#include "history/store.h"
#include "monitor/daemon.h"
#include "sim/demo_units.h"
#include "sim/simulated_platform.h"
#include "tools/demo/recorded_story.h"

namespace monitor_demo {

namespace {

// The 1.07 unit is unplugged now and then, so the page can be watched losing and finding a unit; long
// enough for a page that asks every second to show it.
constexpr std::int64_t UnplugEveryMs = 30000;
constexpr std::int64_t UnpluggedForMs = 8000;
// The loop looks at the unplug schedule at least this often.
constexpr std::uint32_t ScheduleStepMs = 200;

std::int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What the daemon says goes to standard error: the demo runs in a terminal, not as a service.
class TerminalJournal : public monitor::Journal {
public:
    void write(const monitor::JournalEntry& entry) override { std::clog << entry.message << std::endl; }
};

// A folder of the demo's own under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::random_device random;
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        for (int tries = 0; !error && tries < 100 && path_.empty(); ++tries) {
            const std::filesystem::path name = base / ("tempravox-monitor-demo-" + std::to_string(random()));
            if (std::filesystem::create_directory(name, error))
                path_ = name;
        }
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

int RunDemo(const monitor::Options& given, const std::function<bool()>& stopRequested)
{
    TemporaryFolder folder;
    if (folder.path().empty()) {
        std::cerr << "tempravox-monitor: no temporary folder for the demo's history" << std::endl;
        return 1;
    }
    monitor::Options options = given;
    options.store = (folder.path() / "history.sqlite").string();

    sim::SimulatedPlatform bus(sim::SimulatedPlatform::ClockMode::RealTime);
    bus.limitCallLog(100);  // nobody reads it
    sim::SimulatedUnit* unplugged = nullptr;
    for (const sim::DemoUnit& demo : sim::DemoUnits(false))
        unplugged = &sim::AttachDemoUnit(bus, demo);  // the 1.07 unit, attached last

    {
        history::Store store(options.store);
        demo::RecordStory(store, u"TVX107C", {7, NowUs() / 1000});
    }

    TerminalJournal journal;
    std::int64_t nextChangeMs = NowUs() / 1000 + UnplugEveryMs - UnpluggedForMs;
    monitor::LoopHooks hooks;
    hooks.serving = [](const std::string& url) {
        std::cout << "The demo's page: " << url << "/ (simulated units; Ctrl+C ends it)" << std::endl;
    };
    hooks.afterRound = [&] {
        const std::int64_t nowMs = NowUs() / 1000;
        if (nowMs < nextChangeMs)
            return;
        if (bus.attached(*unplugged)) {
            bus.detach(*unplugged);
            std::clog << "demo: TVX107C unplugged" << std::endl;
            nextChangeMs = nowMs + UnpluggedForMs;
        } else {
            bus.reattach(*unplugged);
            std::clog << "demo: TVX107C plugged back in" << std::endl;
            nextChangeMs = nowMs + UnplugEveryMs - UnpluggedForMs;
        }
    };
    hooks.maxPauseMs = ScheduleStepMs;
    return monitor::RunDaemon(options, bus, journal, NowUs, stopRequested, &std::clog, hooks);
}

}  // namespace monitor_demo
