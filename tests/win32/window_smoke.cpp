// window_smoke PROGRAM.exe SCREENSHOT.bmp: starts the window program, finds its window by the form's
// caption, checks that its client area is the form's and that Tab (the child windows' z-order) takes
// the controls in their order of creation, each box and list named by the static before it, photographs the
// client area into SCREENSHOT.bmp and closes the window as a user does. Exit status 0 when all of it
// went as it should.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "window/main_window.h"
#include "platform/null_platform.h"
#include "window_photograph.h"

// After the platform's headers, whose constants carry the names windows.h defines as macros.
#include <windows.h>

namespace {

constexpr DWORD FindWindowForMs = 30000;
constexpr DWORD ExitWithinMs = 20000;

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The child windows that take the focus, and the statics, in z-order: "Static: text" for a static,
// the text of a button, the class (lower case) of a box or list.
std::vector<std::string> TabStopsAndNames(HWND window, std::string& chartText)
{
    std::vector<std::string> found;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[64] = {};
        GetClassNameW(child, className, 64);
        wchar_t text[256] = {};
        GetWindowTextW(child, text, 256);
        std::string kind = Narrow(className);
        for (char& c : kind)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (kind == "tempravoxcontainer")
            chartText = Narrow(text);
        else if (kind == "static")
            found.push_back("Static: " + Narrow(text));
        else if ((GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) != 0)
            found.push_back(kind == "button" ? Narrow(text) : kind);
    }
    return found;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_smoke PROGRAM.exe SCREENSHOT.bmp\n");
        return 2;
    }
    SetProcessDPIAware();  // the window's own pixels, as it is DPI-aware too

    platform::NullPlatform nothing;
    const window::frmMain form(nothing);
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    const int expectedWidth = MulDiv(static_cast<int>(form.ClientWidth()), dpi, 1440);
    const int expectedHeight = MulDiv(static_cast<int>(form.ClientHeight()), dpi, 1440);

    std::wstring commandLine = L"\"" + Wide(argv[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "window_smoke: cannot start %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    CloseHandle(process.hThread);

    const std::wstring title = Wide(form.Caption());
    HWND window = nullptr;
    for (DWORD waited = 0; waited < FindWindowForMs && window == nullptr; waited += 100) {
        if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0)
            break;
        window = FindWindowW(nullptr, title.c_str());
        if (window != nullptr && !IsWindowVisible(window))
            window = nullptr;
    }
    if (window == nullptr) {
        std::fprintf(stderr, "window_smoke: no visible window \"%s\"\n", form.Caption().c_str());
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    WaitForInputIdle(process.hProcess, 10000);
    Sleep(1000);  // a few ticks of the timer, and the paint they cause

    RECT client{};
    GetClientRect(window, &client);
    bool ok = true;
    std::printf("window_smoke: client area %ld x %ld, the form's %d x %d at %d dpi\n", client.right, client.bottom,
                expectedWidth, expectedHeight, dpi);
    if (client.right != expectedWidth || client.bottom != expectedHeight)
        ok = false;

    const std::vector<std::string> reading{
        "Static: Dynamic model", "combobox", "GLONASS", "BeiDou", "Galileo", "SBAS", "GPS", "FLL",
        "Low power output", "Static: Serial number", "combobox", "Set frequency",
        "Static: Output frequency in hertz", "edit", "Factory reset", "Diagnostics", "Output enabled"};
    std::string chartText;
    const std::vector<std::string> order = TabStopsAndNames(window, chartText);
    if (order != reading) {
        std::fprintf(stderr, "window_smoke: Tab order and names, in z-order:");
        for (const std::string& stop : order)
            std::fprintf(stderr, " [%s]", stop.c_str());
        std::fprintf(stderr, "\n");
        ok = false;
    }
    std::printf("window_smoke: the chart's window text \"%s\"\n", chartText.c_str());
    if (chartText.rfind("Satellite signal to noise ratio: ", 0) != 0)
        ok = false;
    if (PhotographClientArea(window, argv[2]))
        std::printf("window_smoke: screenshot written to %s\n", argv[2]);
    else {
        std::fprintf(stderr, "window_smoke: cannot photograph the window into %s\n", argv[2]);
        ok = false;
    }

    PostMessageW(window, WM_CLOSE, 0, 0);
    DWORD exitCode = 1;
    if (WaitForSingleObject(process.hProcess, ExitWithinMs) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "window_smoke: the program did not end once its window was closed\n");
        TerminateProcess(process.hProcess, 1);
        ok = false;
    } else if (!GetExitCodeProcess(process.hProcess, &exitCode) || exitCode != 0) {
        std::fprintf(stderr, "window_smoke: the program ended with status %lu\n", exitCode);
        ok = false;
    }
    CloseHandle(process.hProcess);
    return ok ? 0 : 1;
}
