// window_screenshot: the Win32 window on the simulated unit the Qt tool photographs (tests/qt), for
// setting the two side by side. Not a test.
//
//   cd build-windows && xvfb-run -a -s "-screen 0 1024x768x24" ./wine-run
//       tests/win32/window_screenshot.exe OUTPUT.bmp [--no-unit]
#include <cstdio>
#include <cstring>

#include "app/main_window.h"
#include "screenshot_scene.h"
#include "ui/win32/win32_binding.h"
#include "window_photograph.h"

int main(int argc, char* argv[])
{
    if (argc < 2 || (argc == 3 && std::strcmp(argv[2], "--no-unit") != 0) || argc > 3) {
        std::fprintf(stderr, "usage: window_screenshot OUTPUT.bmp [--no-unit]\n");
        return 2;
    }
    sim::SimulatedPlatform bus(sim::SimulatedPlatform::ClockMode::Virtual);
    if (argc == 2)
        screenshot::AttachUnit(bus);
    app::MainWindow form(bus);
    ui::win32::Binding binding(form);
    form.raiseLoad();
    form.Show();

    // The poll ticks on the virtual clock, each followed by what the display needs to draw.
    for (int ms = 0; ms < screenshot::RunMs; ms += screenshot::PollMs) {
        bus.advance(screenshot::PollMs);
        form.Timer.expire();
        form.runtime().DoEvents();
    }
    for (int i = 0; i < 20; ++i) {
        Sleep(10);
        form.runtime().DoEvents();
    }
    UpdateWindow(binding.window());
    if (!PhotographClientArea(binding.window(), argv[1])) {
        std::fprintf(stderr, "window_screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("window_screenshot: written to %s\n", argv[1]);
    return 0;
}
