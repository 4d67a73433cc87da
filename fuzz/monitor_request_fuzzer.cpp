// An HTTP request to the monitor, as its handler sees it after the library's parse. Input: a method
// byte (0 GET, 1 HEAD, 2 POST, otherwise up to 15 bytes of method text, their count in the next byte), a flags byte (bit 0 a
// body announced), then the request target. Besides the sanitizers: only the statuses the monitor gives,
// an Allow header exactly on 405, and no history read for a request that was refused.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "monitor/http_routes.h"

namespace {

// A locked second with the output on at 10 MHz.
history::Sample Locked(std::int64_t utcMs, int satellites, double cnoDbHz, double driftNsPerS)
{
    history::Sample s;
    s.utcMs = utcMs;
    s.antennaOk = s.signalOk = s.fixValid = true;
    s.satellitesUsed = satellites;
    s.cnoDbHz = cnoDbHz;
    s.driftNsPerS = driftNsPerS;
    s.outputOn = true;
    s.frequencyHz = 10e6;
    return s;
}

history::Event SignalLost(std::int64_t utcMs, const std::string& detail)
{
    history::Event e;
    e.utcMs = utcMs;
    e.kind = history::EventKind::SignalLost;
    e.detail = detail;
    return e;
}

class CountingHistory : public monitor::HistoryReader {
public:
    bool samples(const std::string&, std::int64_t fromMs, std::int64_t toMs, std::size_t limit,
                 std::vector<history::Sample>& out) override
    {
        ++reads;
        fuzz::check(fromMs <= toMs && limit > 0);
        out.push_back(Locked(fromMs, 7, 40.0, -1.5));
        return true;
    }
    bool events(const std::string& serial, std::int64_t fromMs, std::int64_t, std::vector<history::Event>& out) override
    {
        out.push_back(SignalLost(fromMs, serial));
        return true;
    }
    bool columns(const std::string&, std::int64_t fromMs, std::int64_t toMs, int count,
                 std::vector<history::Column>& out) override
    {
        ++reads;
        fuzz::check(fromMs + std::int64_t{count} * 1000 <= toMs && count > 0);
        out.resize(static_cast<std::size_t>(count));
        return true;
    }
    int reads = 0;
};

monitor::Snapshot Units()
{
    fleet::UnitSnapshot unit;
    unit.reading.serial = "TV\"<1>\n\xff";
    unit.reading.up = true;
    unit.events["unit-opened"] = 1;
    unit.lastLockChangeMs = 1709164790000;
    monitor::Snapshot snapshot;
    snapshot.takenMs = 1709164795000;
    snapshot.units = {unit, unit};
    snapshot.units[1].reading.attached = false;
    return snapshot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    monitor::Request request;
    switch (input.u8()) {
    case 0: request.method = "GET"; break;
    case 1: request.method = "HEAD"; break;
    case 2: request.method = "POST"; break;
    default: request.method = input.text(input.u8() & 0x0F);
    }
    request.bodyLength = input.u8() & 0x01;
    const std::vector<std::uint8_t> target = input.rest();
    request.target.assign(target.begin(), target.end());

    CountingHistory history;
    const monitor::Reply reply = monitor::Answered(monitor::HandleRequest(request, {[] { return Units(); }, &history}));
    const int s = reply.status;
    fuzz::check(s == 200 || s == 400 || s == 404 || s == 405 || s == 414 || s == 503);
    const bool allow = std::any_of(reply.headers.begin(), reply.headers.end(),
                                   [](const auto& header) { return header.first == "Allow"; });
    fuzz::check((s == 405) == allow);
    // A stream is drained as the server would, whatever it holds.
    std::string piece;
    for (monitor::StreamStep step = monitor::StreamStep::More; reply.stream && step == monitor::StreamStep::More;
         piece.clear())
        step = reply.stream(piece);
    fuzz::check(s == 200 || history.reads == 0);
    fuzz::check(!reply.contentType.empty());
    return 0;
}
