// What the window makes of the unit's stream: the status line from each read's flags, and from the
// navigation messages the clock (when armed), the position and UTC captions, the clock drift and the
// satellite chart.
#pragma once

#include <cstdint>
#include <string>

#include "gnss/nav_records.h"
#include "unit/stream_sink.h"

namespace window {
class frmMain;
}

namespace handlers {

using window::frmMain;

// The window as the sink of its unit's stream. It yields where the window does: after a caption and
// after each bar.
class WindowStream : public unit::StreamSink {
public:
    explicit WindowStream(frmMain& form) : form_(form) {}
    void status(std::uint8_t flags) override;
    void pvt(const gnss::NavPvt& message) override;
    void clock(const gnss::NavClock& message) override;
    void sat(const gnss::NavSat& message) override;
    // Tells UbxMessageHandled, when installed.
    void frame(const gnss::UbxFrame& frame, bool navigation) override;

private:
    frmMain& form_;
};

// One receiver stream byte through the open unit's parser into the window.
void ParseUbxByte(frmMain& form, std::uint8_t byte);

}  // namespace handlers
