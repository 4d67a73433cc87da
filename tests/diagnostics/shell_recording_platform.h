// The simulated platform, also keeping what the shell was asked beyond the URL, which the simulated
// platform does not log.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "diagnostics/wiring.h"
#include "sim/simulated_platform.h"
#include "window/main_window.h"

struct ShellRequest {
    void* window = nullptr;
    std::string operation;
    bool parametersNull = false;
    bool directoryEmpty = false;
    int showCommand = -1;
};

class ShellRecordingPlatform : public sim::SimulatedPlatform {
public:
    ShellRequest lastShellRequest;

    std::intptr_t ShellExecuteA(void* hwnd, const char* operation, const char* file, const char* parameters,
                                const char* directory, int showCommand) override
    {
        lastShellRequest = {hwnd, operation ? operation : "", parameters == nullptr,
                            directory != nullptr && *directory == '\0', showCommand};
        return SimulatedPlatform::ShellExecuteA(hwnd, operation, file, parameters, directory, showCommand);
    }
};

// "open", no parameters, an empty working directory, the window not shown.
inline void ExpectHiddenOpen(const ShellRequest& request)
{
    EXPECT_EQ(request.operation, "open");
    EXPECT_TRUE(request.parametersNull);
    EXPECT_TRUE(request.directoryEmpty);
    EXPECT_EQ(request.showCommand, 0);
}

// frmMain with the diagnostics page and the map link wired, as the program wires them.
class DiagnosticsWindow : public window::frmMain {
public:
    explicit DiagnosticsWindow(platform::Platform& os) : window::frmMain(os) { diagnostics::WireEvents(*this); }
};
