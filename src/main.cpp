// tempravox: the window on the machine's own HID units. It reads no settings but the user's history
// store, and no command line but --help and --version: Qt is handed the program name alone, so not even
// toolkit options are taken from it.
#include <QApplication>

#include "app/history_link.h"
#include "app/main_window.h"
#include "app/window_history.h"
#include "history/store_paths.h"
#include "cli/command_line.h"
#include "platform/machine_platform.h"
#include "ui/qt/display_start.h"
#include "ui/qt/qt_binding.h"

int main(int argc, char* argv[])
{
    CLI::App options;
    cli::Describe(options, "tempravox",
                  "Sets up and watches a KSQ-5528 Tempravox USB frequency reference: its output\n"
                  "frequency, its GNSS receiver and the satellites it sees.");
    if (const auto status = cli::Parse(options, argc, argv))
        return *status;

    char programName[] = "tempravox";
    int qtArgc = 1;
    char* qtArgv[] = {argv[0] ? argv[0] : programName, nullptr};
    const std::unique_ptr<QApplication> application = ui::qt::StartApplication(qtArgc, qtArgv, "tempravox");
    // The window's app ID on Wayland, and its class on X11 (the entry's StartupWMClass) whatever name
    // the program was started under: both match it with the installed desktop entry.
    QGuiApplication::setDesktopFileName(TEMPRAVOX_APP_ID);
    QCoreApplication::setApplicationName(TEMPRAVOX_WINDOW_CLASS);
    const std::unique_ptr<platform::Platform> os = platform::MakeMachinePlatform(ui::qt::OpenUrl);
    app::MainWindow window(*os);
    // Recorded while a unit is open, unless switched off (tempravoxctl history --recording off, or
    // TEMPRAVOX_HISTORY=off).
    app::WindowHistory history(window, history::DefaultStorePath(), history::HostUtcMs);
    app::HistoryLink historyLink(window, history.store(), history::HostUtcMs);
    return ui::qt::RunForm(*application, window);
}
