// frmMain without a unit and without a screen, for tools, fuzzing and benchmarks that drive the GNSS
// stream code as the window runs it.
#pragma once

#include "platform/null_platform.h"
#include "window/main_window.h"

namespace ubxdump {

// The window as start-up leaves it for the stream: the chart's control-array elements created and the
// chart laid out, the parser hunting for a frame. The platform must outlive it.
class HeadlessWindow {
public:
    explicit HeadlessWindow(platform::Platform& os, char decimalSeparator = '.');
    window::frmMain form;  // with the handlers' events wired
};

}  // namespace ubxdump
