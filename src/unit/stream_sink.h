// What a session hears from the unit's input reports: the status flags of each read, then every UBX
// frame of the receiver's stream as it completes, the three navigation messages decoded.
#pragma once

#include <cstdint>

#include "gnss/nav_records.h"
#include "gnss/ubx_parser.h"

namespace unit {

class StreamSink {
public:
    virtual ~StreamSink() = default;
    // Byte 1 of the first input report of a read that returned data, before that read's stream bytes.
    virtual void status(std::uint8_t flags) { (void)flags; }
    // Each decoded navigation message.
    virtual void pvt(const gnss::NavPvt& message) { (void)message; }
    virtual void clock(const gnss::NavClock& message) { (void)message; }
    virtual void sat(const gnss::NavSat& message) { (void)message; }
    // Every frame that passed its checksum, after the call above when it was one of the three (and
    // long enough for the fields they read).
    virtual void frame(const gnss::UbxFrame& frame, bool navigation)
    {
        (void)frame;
        (void)navigation;
    }
};

// Counts since the session opened (reset on each open).
struct StreamCounters {
    std::uint64_t reads = 0;        // reads that returned data
    std::uint64_t streamBytes = 0;  // receiver stream bytes taken from them
    std::uint64_t frames = 0;       // UBX frames that passed their checksum
    std::uint64_t navigationMessages = 0;
};

}  // namespace unit
