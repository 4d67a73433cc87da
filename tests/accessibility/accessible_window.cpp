// The real window on one simulated 1.07 unit streaming in real time, for the accessibility test: it
// reads one command a line from standard input and answers "done" on standard output.
//
//   signal-lost   the unit reports no GPS signal
//   unplug        the unit is unplugged
//   history       the History window opens (as Ctrl+H opens it) on two recorded days of the unit
#include <QApplication>
#include <QSocketNotifier>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/history_link.h"
#include "app/main_window.h"
#include "sim/simulated_platform.h"
#include "sim/simulated_receiver.h"
#include "tools/demo/recorded_story.h"
#include "ui/qt/qt_binding.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    sim::SimulatedPlatform bus(sim::SimulatedPlatform::ClockMode::RealTime);
    bus.limitCallLog(100);
    bus.onShellExecute = [](const std::string& url) { std::cout << "open " << url << std::endl; };
    sim::UnitDescription description = sim::UnitOfThisBuild();
    description.versionNumber = 0x0107;
    description.serial = U"TVX107C";
    sim::SimulatedUnit& unit = bus.attach(description, sim::UnitSettings{});
    unit.setReceiver(std::make_unique<sim::SimulatedReceiver>(107));

    history::Store store(":memory:");
    std::unique_ptr<app::HistoryLink> history;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t length = read(STDIN_FILENO, buffer, sizeof buffer);
        if (length <= 0) {
            commands.setEnabled(false);
            return;
        }
        const std::string command(buffer, static_cast<std::size_t>(length));
        if (command.find("signal-lost") != std::string::npos)
            unit.statusFlags = sim::StatusAntennaOk;
        if (command.find("unplug") != std::string::npos)
            bus.detach(unit);
        if (command.find("history") != std::string::npos) {
            // Recorded only when asked for: the days take a second or so, which the other runs need not wait.
            demo::RecordStory(store, u"TVX107C", {2, history::HostUtcMs()});
            history->open();
        }
        std::cout << "done" << std::endl;
    });

    app::MainWindow window(bus);
    history = std::make_unique<app::HistoryLink>(window, store, history::HostUtcMs);
    return ui::qt::RunForm(application, window);
}
