// tempravox: the window on the machine's own HID units. It reads no arguments, files or settings:
// Qt is handed the program name alone, so not even toolkit options are taken from the command line.
#include <QApplication>

#include "app/main_window.h"
#include "platform/linux/linux_platform.h"
#include "ui/qt/qt_binding.h"

int main(int, char* argv[])
{
    char programName[] = "tempravox";
    int qtArgc = 1;
    char* qtArgv[] = {argv[0] ? argv[0] : programName, nullptr};
    QApplication application(qtArgc, qtArgv);
    platform::LinuxPlatform os(ui::qt::OpenUrl);
    window::frmMain window(os);
    return ui::qt::RunForm(application, window);
}
