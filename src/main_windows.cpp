// tempravox on Windows: the window on the machine's own HID units, drawn with plain Win32. It reads no
// files or settings, and no command line but --help and --version.
#include <cstdio>

#include "app/history_link.h"
#include "app/main_window.h"
#include "app/window_history.h"
#include "history/store_paths.h"
#include "cli/command_line.h"
#include "platform/machine_platform.h"
#include "ui/win32/win32_binding.h"

int main(int argc, char* argv[])
{
    // A window program has no console of its own: the answer to --help, --version or a mistake goes
    // to the console it was started from.
    if (argc > 1 && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    CLI::App options;
    cli::Describe(options, "tempravox",
                  "Sets up and watches a KSQ-5528 Tempravox USB frequency reference: its output\n"
                  "frequency, its GNSS receiver and the satellites it sees.");
    if (const auto status = cli::Parse(options, argc, argv))
        return *status;

    const std::unique_ptr<platform::Platform> os = platform::MakeMachinePlatform();
    app::MainWindow window(*os);
    // Recorded while a unit is open, unless switched off (tempravoxctl history --recording off, or
    // TEMPRAVOX_HISTORY=off), or left to the monitor where it records the unit. A click on the status
    // line or Ctrl+H opens the History window.
    app::WindowHistory history(window, history::DefaultStorePath(), history::SystemStorePath(), history::HostUtcMs);
    app::HistoryLink historyLink(window, history.store(), history::HostUtcMs, &history.systemStore());
    return ui::win32::RunForm(window);
}
