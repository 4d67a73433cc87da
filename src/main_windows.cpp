// tempravox on Windows: the window on the machine's own HID units, drawn with plain Win32. It reads no
// files or settings, and no command line but --help and --version.
#include "app/main_window.h"
#include "cli/command_line.h"
#include "platform/machine_platform.h"
#include "ui/win32/win32_binding.h"

int main(int argc, char* argv[])
{
    CLI::App options;
    cli::Describe(options, "tempravox",
                  "Sets up and watches a KSQ-5528 Tempravox USB frequency reference: its output\n"
                  "frequency, its GNSS receiver and the satellites it sees.");
    if (const auto status = cli::Parse(options, argc, argv))
        return *status;

    const std::unique_ptr<platform::Platform> os = platform::MakeMachinePlatform();
    app::MainWindow window(*os);
    return ui::win32::RunForm(window);
}
