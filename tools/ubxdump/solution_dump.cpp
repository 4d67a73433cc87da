/*
 * Turns UBX bytes into JSON lines. feed passes the bytes through the session to the sink, which
 * calls writeSolution for each solution it has gathered. That appends one line to pending_, which
 * goes to the stream once it has reached the block size. finish must come last, since it closes
 * the open solution, adds the frame count and writes out whatever is left.
 */
#include "tools/ubxdump/solution_dump.h"

#include "tools/ubxdump/json_line.h"

namespace ubxdump {

namespace {

// Lines go to the stream in blocks of about this size rather than one write each.
constexpr std::size_t OutputBlockSize = 64 * 1024;

}  // namespace

// The sink's callback keeps this, so the object must stay at the address it was built at.
SolutionDump::SolutionDump(std::ostream& out)
    : out_(out), session_(os_), sink_([this](const unit::NavigationSolution& s) { writeSolution(s); })
{
    pending_.reserve(OutputBlockSize + 16 * 1024);
}

void SolutionDump::feed(std::span<const std::uint8_t> bytes) { session_.feed(bytes, sink_); }

void SolutionDump::finish()
{
    // Can still call writeSolution for the last solution, so it comes before the count line.
    sink_.finish();
    JsonLine(pending_).begin("frames").integer(static_cast<std::int64_t>(sink_.frames)).end();
    writePending();
}

void SolutionDump::writePending()
{
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();  // keeps its capacity
}

void SolutionDump::writeSolution(const unit::NavigationSolution& s)
{
    JsonLine line(pending_);
    line.begin("iTOWMs").integer(s.iTOW);
    line.key("utc");
    if (s.utcValid)
        line.string(unit::UtcText(s));
    else
        line.null();
    line.key("utcValid").boolean(s.utcValid);
    line.key("fix").string(unit::FixText(s.fixType)).key("fixOk").boolean(s.fixOk);
    // As exact as the message: 1e-7 degree, millimetres.
    line.key("latitudeDeg").fixed(s.latitudeDeg, 7).key("longitudeDeg").fixed(s.longitudeDeg, 7);
    line.key("heightMslM").fixed(s.altitudeMslM, 3);
    line.key("clockBiasNs");
    if (s.clockBiasNs)
        line.integer(*s.clockBiasNs);
    else
        line.null();
    line.key("clockDriftNsPerS");
    if (s.clockDriftNsPerS)
        line.integer(*s.clockDriftNsPerS);
    else
        line.null();
    line.key("satellitesUsed").integer(s.satellitesUsed());
    line.key("satellites");
    if (s.satellites) {
        line.beginArray();
        bool first = true;
        for (const unit::SatelliteValue& v : *s.satellites) {
            // begin opens a nested object within the same line, which close ends without a
            // newline.
            line.element(first).begin("system");
            first = false;
            if (const char* system = unit::SystemName(v.gnssId))
                line.string(system);
            else
                line.null();
            line.key("gnssId").integer(v.gnssId).key("svId").integer(v.svId);
            line.key("cnoDbHz").integer(v.cnoDbHz).key("elevationDeg").integer(v.elevationDeg);
            line.key("used").boolean(v.used).close();
        }
        line.endArray();
    } else {
        line.null();
    }
    line.end();
    // Tested only after a whole line, so a block never ends inside one.
    if (pending_.size() >= OutputBlockSize)
        writePending();
}

}  // namespace ubxdump
