// What the window makes of a UBX byte stream, as JSON lines: one object for every NAV-PVT, NAV-CLOCK
// and NAV-SAT that the window acts on, in stream order, then the count of frames that passed
// their checksum.
//   {"msg":"NAV-PVT","utc":"<UTC caption>","position":"<GPSposition caption>"}
//   {"msg":"NAV-CLOCK","clockDrift":<ClockDrift>}
//   {"msg":"NAV-SAT","satellitesUsed":<n>,"averageCno":<n>,"bars":[<Sat(i) heights>],
//    "averageHeight":<Sat_average height>,"averageColor":"#RRGGBB"}
//   {"frames":<frames>}
// Captions lose their leading space.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "tools/ubxdump/headless_window.h"

namespace ubxdump {

class StreamDump {
public:
    // Watches the window's message handling while it lives; one at a time.
    explicit StreamDump(std::ostream& out);
    StreamDump(const StreamDump&) = delete;
    StreamDump& operator=(const StreamDump&) = delete;

    // Every byte goes through the window's unit session into the window, in order. The lines reach the
    // stream in blocks.
    void feed(std::span<const std::uint8_t> bytes);
    // Writes the frame count line and everything still held back.
    void finish();

    window::frmMain& form() { return window_.form; }
    std::uint64_t frames() const { return frames_; }

private:
    void writeMessage(std::uint8_t msgId);
    void writePending();

    std::ostream& out_;
    platform::NullPlatform os_;
    HeadlessWindow window_;
    std::uint64_t frames_ = 0;
    std::string pending_;  // whole lines not yet written
};

}  // namespace ubxdump
