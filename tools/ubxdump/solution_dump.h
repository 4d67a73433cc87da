// What a UBX byte stream says, as JSON lines: one object per navigation solution (the NAV-PVT of an
// epoch with its NAV-CLOCK and NAV-SAT when they came), in stream order, then the count of frames
// that passed their checksum. The unit core decodes; no window is involved.
//   {"iTOWMs":<n>,"utc":"2024-02-29T00:00:06.000Z"|null,"utcValid":<b>,"fix":"3d","fixOk":<b>,
//    "latitudeDeg":<d>,"longitudeDeg":<d>,"heightMslM":<d>,"clockBiasNs":<n>|null,
//    "clockDriftNsPerS":<n>|null,"satellitesUsed":<n>,
//    "satellites":[{"system":"GPS"|null,"gnssId":<n>,"svId":<n>,"cnoDbHz":<n>,"elevationDeg":<n>,
//                   "used":<b>}, ...]|null}
//   {"frames":<frames>}
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "platform/null_platform.h"
#include "unit/navigation.h"
#include "unit/unit_session.h"

namespace ubxdump {

class SolutionDump {
public:
    explicit SolutionDump(std::ostream& out);
    SolutionDump(const SolutionDump&) = delete;
    SolutionDump& operator=(const SolutionDump&) = delete;

    // Every byte through the unit core's parser, in order; the lines reach the stream in blocks.
    void feed(std::span<const std::uint8_t> bytes);
    // Writes the solution still open, the frame count line and everything still held back.
    void finish();
    std::uint64_t frames() const { return sink_.frames; }

private:
    // The collector, counting every frame that passed as well.
    struct Sink : unit::SolutionCollector {
        using unit::SolutionCollector::SolutionCollector;
        void frame(const gnss::UbxFrame&, bool) override { ++frames; }
        std::uint64_t frames = 0;
    };

    void writeSolution(const unit::NavigationSolution& solution);
    void writePending();

    std::ostream& out_;
    platform::NullPlatform os_;
    unit::UnitSession session_;
    Sink sink_;
    std::string pending_;  // whole lines not yet written
};

}  // namespace ubxdump
