// tempravox-demo: the real window on a simulated bus in real time. Four units stream from their own
// receivers: firmware 1.04, 1.06 (its antenna sees no sky: no GPS signal, no fix, no satellite heard)
// and 1.07, and one of major 2 that the window refuses. A unit is unplugged for a few seconds now and
// then, so losing a unit and finding one can be watched. URLs the window hands to the shell are printed
// instead of opened, and so is the time it would set the computer's clock to.
//
//   tempravox-demo [--one-unit] [--history-week | --history-days N] [--open-history]
//
// The unit that comes and goes is the 1.07 unit (TVX107C), which the window has open. --one-unit
// attaches the 1.07 unit alone, so that after each re-plug the window opens it again and its read-back
// shows the settings it was given. --history-week records a week of TVX107C into a private history
// store in a temporary folder (deleted at exit) before the window opens, so the History window (a click
// on the status line, or Ctrl+H) is full from the start; the window then records the units it opens
// into that store. TVX107C then stays plugged in and open, its live values going on from the story,
// and the 1.04 unit comes and goes instead (with --one-unit, none does). --history-days records that
// many days instead (the benchmarks record a month), and --open-history opens the History window once
// the window is up.
#include <QApplication>

#include "cli/command_line.h"
#include <QTimer>
#include <stdlib.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "platform/linux/os_release.h"
#include "sim/simulated_platform.h"
#include "ui/qt/display_start.h"
#include "ui/qt/qt_binding.h"

#include "app/history_link.h"
#include "app/window_history.h"
#include "tools/demo/demo_scene.h"

namespace {

// 2024-02-29 00:00:05.000
std::string SystemTimeText(const platform::SYSTEMTIME& t)
{
    char text[64];  // room for every field at its widest
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", unsigned{t.wYear}, unsigned{t.wMonth},
                  unsigned{t.wDay}, unsigned{t.wHour}, unsigned{t.wMinute}, unsigned{t.wSecond},
                  unsigned{t.wMilliseconds});
    return text;
}

// A folder of the demo's own, removed with everything in it when the demo ends.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tempravox-demo-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

int main(int argc, char* argv[])
{
    CLI::App options;
    cli::Describe(options, "tempravox-demo",
                  "The tempravox window on simulated units streaming in real time: firmware 1.04, 1.06,\n"
                  "1.07 (unplugged now and then) and a 2.00 unit the window refuses.");
    bool oneUnit = false;
    options.add_flag("--one-unit", oneUnit, "Attach the 1.07 unit alone");
    int historyDays = 0;
    options.add_flag_callback(
        "--history-week", [&historyDays] { historyDays = 7; },
        "Record a simulated week of the 1.07 unit into a temporary history store first");
    options.add_option("--history-days", historyDays, "Record that many simulated days instead of a week")
        ->check(CLI::Range(1, 366));
    bool openHistory = false;
    options.add_flag("--open-history", openHistory, "Open the History window once the window is up");
    if (const auto status = cli::Parse(options, argc, argv))
        return *status;

    int qtArgc = 1;
    const std::unique_ptr<QApplication> application = ui::qt::StartApplication(qtArgc, argv, "tempravox-demo");

    sim::SimulatedPlatform bus(sim::SimulatedPlatform::ClockMode::RealTime);
    bus.limitCallLog(100);
    bus.onShellExecute = [](const std::string& url) { std::cout << url << std::endl; };
    // The computer's clock stays as it is: the demo says what the window would set it to.
    bus.onSetSystemTime = [](const platform::SYSTEMTIME& t) {
        std::cout << "would set the computer's clock to " << SystemTimeText(t) << " UTC" << std::endl;
    };
    // The diagnostics page names this machine's system, as the program does.
    bus.osDescription = platform::DescribeThisSystem();

    demo::DemoScene scene(bus, oneUnit, historyDays > 0);
    for (sim::SimulatedUnit* unit : scene.units()) {
        const std::u32string serial = unit->description().serial;
        unit->onBlink = [serial] {
            std::clog << std::string(serial.begin(), serial.end()) << " blinks its front light" << std::endl;
        };
    }
    const auto started = std::chrono::steady_clock::now();
    QTimer replugTimer;
    QObject::connect(&replugTimer, &QTimer::timeout, [&] {
        const auto elapsedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        if (const auto done = scene.replug(elapsedMs))
            std::clog << *done << std::endl;
    });
    replugTimer.start(100);

    app::MainWindow window(bus);
    // The window records into the temporary store only, and reads no system store: simulated units never
    // reach the user's history.
    std::unique_ptr<TemporaryFolder> folder;
    std::unique_ptr<app::WindowHistory> history;
    std::unique_ptr<app::HistoryLink> historyLink;
    if (historyDays > 0) {
        folder = std::make_unique<TemporaryFolder>();
        if (folder->path().empty()) {
            std::cerr << "tempravox-demo: no temporary folder for the history" << std::endl;
            return 1;
        }
        history = std::make_unique<app::WindowHistory>(window, (folder->path() / "history.sqlite").string(),
                                                       std::string(), history::HostUtcMs);
        const auto recordStart = std::chrono::steady_clock::now();
        demo::RecordStory(history->store(), demo::StorySerial, scene.story(historyDays, history::HostUtcMs()));
        const auto tookMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - recordStart).count();
        std::clog << historyDays << " days of TVX107C recorded in " << tookMs
                  << " ms; click the status line or press Ctrl+H" << std::endl;
        historyLink = std::make_unique<app::HistoryLink>(window, history->store(), history::HostUtcMs);
        if (openHistory)
            QTimer::singleShot(0, [&historyLink] { historyLink->open(); });
    }
    return ui::qt::RunForm(*application, window);
}
