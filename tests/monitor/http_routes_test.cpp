// What the HTTP side answers, without sockets: bad requests refused with their status and nothing
// else, the pages' outside text escaped; and the same over a real connection for what the library
// itself refuses.
#include "history/sample_format.h"
#include "monitor/http_routes.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <winsock2.h>  // started by cpp-httplib, which daemon_on_bus.h includes
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <nlohmann/json.hpp>

#include "daemon_on_bus.h"
#include "monitor/request_target.h"

namespace {

using monitor_test::Has;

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

class FakeHistory : public monitor::HistoryReader {
public:
    bool samples(const std::string& serial, std::int64_t fromMs, std::int64_t toMs, std::size_t limit,
                 std::vector<history::Sample>& out) override
    {
        asked.push_back(serial + " " + std::to_string(fromMs) + " " + std::to_string(toMs));
        for (std::int64_t t = fromMs; t < toMs && out.size() < limit && t < fromMs + 3000; t += 1000)
            out.push_back(Locked(t, 9, 41.5, 120.0));
        return readable;
    }
    bool events(const std::string&, std::int64_t fromMs, std::int64_t, std::vector<history::Event>& out) override
    {
        out.push_back(SignalLost(fromMs, "a \"quoted\" detail"));
        return readable;
    }
    bool columns(const std::string& serial, std::int64_t fromMs, std::int64_t toMs, int count,
                 std::vector<history::Column>& out) override
    {
        asked.push_back(serial + " " + std::to_string(fromMs) + " " + std::to_string(toMs) + " " + std::to_string(count));
        for (int i = 0; i < count; ++i) {
            history::Column column;
            column.startMs = fromMs + i * 1000;
            column.endMs = column.startMs + 1000;
            column.secondsLocked = 1;
            if (i == 0)
                column.drift = {-2.5, 0.5, 3.0, 4};
            out.push_back(column);
        }
        return readable;
    }
    bool readable = true;  // false: as a store that cannot be read
    std::vector<std::string> asked;
};

monitor::Snapshot Hostile()
{
    fleet::UnitSnapshot unit;
    unit.reading.serial = "<b>&\"'x";
    unit.reading.up = true;
    monitor::Snapshot snapshot;
    snapshot.takenMs = 1709164790000;
    snapshot.units = {unit};
    snapshot.store = {history::HealthState::Ok, {}};
    history::Event folded = SignalLost(1709164780000, "<i>detail</i>");
    folded.count = 2;
    snapshot.recentEvents[unit.reading.serial] = {folded};
    return snapshot;
}

class Routes : public testing::Test {
protected:
    // A streamed body drained into `body`, as the server sends it.
    monitor::Reply handle(const std::string& method, const std::string& target, std::size_t body = 0)
    {
        monitor::Reply reply =
            monitor::Answered(monitor::HandleRequest({method, target, body}, {[] { return Hostile(); }, &history}));
        for (monitor::StreamStep step = monitor::StreamStep::More; reply.stream && step == monitor::StreamStep::More;)
            step = reply.stream(reply.body);
        return reply;
    }
    FakeHistory history;
};

TEST_F(Routes, BadRequestsGetTheirStatusAndTouchNothing)
{
    struct Row {
        const char* legend;
        const char* method;
        std::string target;
        std::size_t body;
        int status;
    };
    const Row rows[] = {
        {"POST", "POST", "/metrics", 0, 405},
        {"DELETE", "DELETE", "/api/units", 0, 405},
        {"OPTIONS", "OPTIONS", "/", 0, 405},
        {"a body on a GET", "GET", "/metrics", 5, 400},
        {"an unknown path", "GET", "/admin", 0, 404},
        {"a path one slash longer", "GET", "/metrics/", 0, 404},
        {"an encoded path is not decoded", "GET", "/%6Detrics", 0, 404},
        {"a dotted path", "GET", "/../etc/passwd", 0, 404},
        {"not starting with a slash", "GET", "metrics", 0, 400},
        {"an absolute form", "GET", "http://example/metrics", 0, 400},
        {"a fragment", "GET", "/metrics#x", 0, 400},
        {"a query where none is taken", "GET", "/metrics?x=1", 0, 400},
        {"a target over 8 KiB", "GET", "/api/history?serial=" + std::string(8192, 'a') + "&since=0", 0, 414},
        {"history without since", "GET", "/api/history?serial=S", 0, 400},
        {"history without serial", "GET", "/api/history?since=0", 0, 400},
        {"since not a number", "GET", "/api/history?serial=S&since=1e9", 0, 400},
        {"since negative", "GET", "/api/history?serial=S&since=-1", 0, 400},
        {"since beyond any date", "GET", "/api/history?serial=S&since=99999999999999999999", 0, 400},
        {"until before since", "GET", "/api/history?serial=S&since=10&until=5", 0, 400},
        {"a parameter twice", "GET", "/api/history?serial=S&serial=T&since=0", 0, 400},
        {"an unknown parameter", "GET", "/api/history?serial=S&since=0&limit=5", 0, 400},
        {"a field without =", "GET", "/api/history?serial=S&since", 0, 400},
        {"a broken escape", "GET", "/api/history?serial=%G1&since=0", 0, 400},
        {"an escape cut short", "GET", "/api/history?serial=S&since=0%3", 0, 400},
        {"an unknown format", "GET", "/api/history?serial=S&since=0&format=xml", 0, 400},
        {"too many fields", "GET", "/api/history?a=1&b=2&c=3&d=4&e=5&f=6&g=7&h=8&i=9", 0, 400},
        {"events without since", "GET", "/api/events?serial=S", 0, 400},
        {"events with a format", "GET", "/api/events?serial=S&since=0&format=csv", 0, 400},
        {"columns without width", "GET", "/api/columns?serial=S&since=0&until=100", 0, 400},
        {"columns without until", "GET", "/api/columns?serial=S&since=0&width=10", 0, 400},
        {"columns of less than a second", "GET", "/api/columns?serial=S&since=0&until=9&width=10", 0, 400},
        {"no column", "GET", "/api/columns?serial=S&since=0&until=100&width=0", 0, 400},
        {"too many columns", "GET", "/api/columns?serial=S&since=0&until=100000&width=8193", 0, 400},
        {"a width not a number", "GET", "/api/columns?serial=S&since=0&until=100&width=1e3", 0, 400},
        {"a query on a page", "GET", "/?serial=S", 0, 400},
        {"an asset's name in another case", "GET", "/APP.JS", 0, 404},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.legend);
        const monitor::Reply reply = handle(row.method, row.target, row.body);
        EXPECT_EQ(reply.status, row.status);
        const bool allow = std::find(reply.headers.begin(), reply.headers.end(),
                                     std::pair<std::string, std::string>{"Allow", "GET, HEAD"}) != reply.headers.end();
        EXPECT_EQ(allow, row.status == 405);
    }
    EXPECT_TRUE(history.asked.empty());
}

TEST_F(Routes, PagesAnswerGetAndHeadWithTheSecurityHeaders)
{
    for (const char* method : {"GET", "HEAD"})
        for (const char* target : {"/", "/app.js", "/style.css", "/tempravox.svg", "/metrics", "/api/units",
                                   "/api/history?serial=S&since=0", "/api/events?serial=S&since=0",
                                   "/api/columns?serial=S&since=0&until=10&width=10"}) {
            SCOPED_TRACE(std::string(method) + " " + target);
            EXPECT_EQ(handle(method, target).status, 200);
        }
    EXPECT_EQ(handle("GET", "/metrics").contentType, "text/plain; version=0.0.4; charset=utf-8");
    EXPECT_EQ(handle("GET", "/").contentType, "text/html; charset=utf-8");
    EXPECT_EQ(handle("GET", "/app.js").contentType, "text/javascript; charset=utf-8");
    // Refusals too: a browser must never run or frame what comes back.
    for (const char* target : {"/", "/admin", "/api/units?x=1"}) {
        SCOPED_TRACE(target);
        const auto headers = handle("GET", target).headers;
        const auto has = [&headers](const std::string& name, const std::string& value) {
            return std::find(headers.begin(), headers.end(), std::pair{name, value}) != headers.end();
        };
        EXPECT_TRUE(has("X-Content-Type-Options", "nosniff"));
        EXPECT_TRUE(has("Content-Security-Policy", monitor::ContentSecurityPolicy));
    }
    const std::string policy = monitor::ContentSecurityPolicy;
    EXPECT_TRUE(Has(policy, "default-src 'none'") && Has(policy, "script-src 'self'") &&
                Has(policy, "frame-ancestors 'none'"));
    EXPECT_FALSE(Has(policy, "unsafe"));
}

// The page itself puts unit text into text nodes only (the browser test shows a hostile serial as
// text); here the answers that carry it.
TEST_F(Routes, OutsideTextIsKeptWhole)
{
    const std::string page = handle("GET", "/").body;
    EXPECT_FALSE(Has(page, "<b>&"));
    EXPECT_FALSE(Has(page, "<script>")) << "the page loads its scripts from files only";

    EXPECT_TRUE(Has(handle("GET", "/metrics").body, "tempravox_up{serial=\"<b>&\\\"'x\"} 1\n"));
    const auto units = nlohmann::json::parse(handle("GET", "/api/units").body);
    EXPECT_EQ(units.at(0).at("serial"), "<b>&\"'x");
    const auto& last = units.at(0).at("last_events");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last.at(0).at("kind"), "signal-lost");
    EXPECT_EQ(last.at(0).at("count"), 2);
    EXPECT_EQ(last.at(0).at("detail"), "<i>detail</i>");
}

TEST_F(Routes, ColumnsAndEventsOfTheSpanAsked)
{
    const monitor::Reply columns = handle("GET", "/api/columns?serial=%3Cb%3E&since=100&until=200&width=4");
    ASSERT_EQ(columns.status, 200);
    ASSERT_EQ(history.asked.at(0), "<b> 100000 200000 4");
    const auto parsed = nlohmann::json::parse(columns.body);
    ASSERT_EQ(parsed.at("columns").size(), 4u);
    const auto& first = parsed.at("columns").at(0);
    EXPECT_EQ(first.at("start"), 100);
    EXPECT_EQ(first.at("locked_s"), 1);
    EXPECT_EQ(first.at("drift_ns_per_s"), nlohmann::json::array({-2.5, 0.5, 3.0}));
    EXPECT_TRUE(first.at("satellites").is_null()) << "no value is not a zero";
    EXPECT_TRUE(parsed.at("columns").at(1).at("drift_ns_per_s").is_null());

    const auto events = nlohmann::json::parse(handle("GET", "/api/events?serial=S&since=5&until=9").body);
    EXPECT_EQ(history.asked.size(), 1u) << "events are not samples";
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.at(0).at("unix_s"), 5.0);

    const monitor::Reply noStore = monitor::HandleRequest({"GET", "/api/columns?serial=S&since=0&until=10&width=1", 0},
                                                          {[] { return Hostile(); }, nullptr});
    EXPECT_EQ(noStore.status, 503);
}

TEST_F(Routes, HistoryAsJsonAndCsvWithTheSpanAsked)
{
    const monitor::Reply json = handle("GET", "/api/history?serial=%3Cb%3E+x&since=100&until=200");
    ASSERT_EQ(json.status, 200);
    ASSERT_EQ(history.asked.at(0), "<b> x 100000 200000");
    const auto parsed = nlohmann::json::parse(json.body);
    EXPECT_EQ(parsed.at("samples").size(), 3u);
    EXPECT_EQ(parsed.at("samples").at(0).at("unix_s"), 100.0);
    EXPECT_EQ(parsed.at("samples").at(0).at("utc"), "1970-01-01T00:01:40.000Z");
    EXPECT_EQ(parsed.at("events").at(0).at("detail"), "a \"quoted\" detail");

    const monitor::Reply csv = handle("GET", "/api/history?serial=S&since=100&format=csv");
    ASSERT_EQ(csv.status, 200);
    EXPECT_EQ(csv.contentType, "text/csv; charset=utf-8");
    EXPECT_TRUE(csv.body.starts_with(history::SampleCsvHeader()));
    EXPECT_TRUE(Has(csv.body, "\n1970-01-01T00:01:40.000Z,100.000,1,1,1,1,9,41.5,,120.000,,,,1,10000000.000,,\n"))
        << csv.body;
}

// The span takes the forms tempravoxctl history takes, a span back from the snapshot's time among them.
TEST_F(Routes, HistoryTakesTheCommandLinesTimeForms)
{
    constexpr std::int64_t TakenMs = 1709164790000;  // the snapshot's
    const struct {
        const char* query;
        const char* asked;  // from and to in ms; empty: refused with 400
    } cases[] = {
        {"since=24h&until=1h", "S 1709078390000 1709161190000"},
        {"since=2024-02-28&until=2024-02-28T12:00", "S 1709078400000 1709121600000"},
        {"since=1709078400&until=2024-02-29T00:00:30", "S 1709078400000 1709164830000"},
        {"since=7x", ""},
        {"since=1h&until=24h", ""},
        {"since=2024-02-28T25:00", ""},
    };
    static_assert(TakenMs - 24 * 3600000LL == 1709078390000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        history.asked.clear();
        const monitor::Reply reply = handle("GET", std::string("/api/history?serial=S&") + c.query);
        if (*c.asked == '\0') {
            EXPECT_EQ(reply.status, 400);
            EXPECT_TRUE(history.asked.empty());
        } else {
            EXPECT_EQ(reply.status, 200);
            ASSERT_FALSE(history.asked.empty());
            EXPECT_EQ(history.asked.front(), c.asked);
        }
    }
}

TEST_F(Routes, HistoryThatCannotBeReadIs503NeverAnEmpty200)
{
    history.readable = false;
    for (const char* format : {"json", "csv"}) {
        SCOPED_TRACE(format);
        const monitor::Reply reply = handle("GET", std::string("/api/history?serial=S&since=100&format=") + format);
        EXPECT_EQ(reply.status, 503);
        EXPECT_EQ(reply.body, "the history store cannot be read\n");
    }
}

// 2500 seconds of one unit's receiver clock, paged as the store pages them: a second missing at 2000
// and a 1 ms clock step at 1000.
class ClockHistory : public monitor::HistoryReader {
public:
    bool samples(const std::string& serial, std::int64_t fromMs, std::int64_t toMs, std::size_t limit,
                 std::vector<history::Sample>& out) override
    {
        asked.push_back(serial);
        for (std::int64_t second = 0; second < 2500; ++second) {
            const std::int64_t t = second * 1000;
            if (second == 2000 || t < fromMs || t >= toMs)
                continue;
            if (out.size() == limit)
                break;
            history::Sample s = Locked(t, 9, 41.5, 100.0);
            s.biasNs = 100 * second + (second % 7) - (second >= 1000 ? 1'000'000 : 0);
            out.push_back(s);
        }
        return readable;
    }
    bool events(const std::string&, std::int64_t, std::int64_t, std::vector<history::Event>&) override { return readable; }
    bool columns(const std::string&, std::int64_t, std::int64_t, int, std::vector<history::Column>&) override
    {
        return readable;
    }
    bool readable = true;
    std::vector<std::string> asked;
};

TEST(StabilityRoute, TheReceiverClocksLongestStretchAsTheCommandLineGivesIt)
{
    ClockHistory clock;
    const auto get = [&](const std::string& target) {
        return monitor::Answered(monitor::HandleRequest({"GET", target, 0}, {[] { return monitor::Snapshot{}; }, &clock}));
    };
    const monitor::Reply reply = get("/api/stability?serial=S%FF1&since=0&until=3000&statistic=mdev");
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.contentType, "application/json");
    EXPECT_EQ(clock.asked.size(), 3u);  // 1000, 1000 and the rest
    const auto j = nlohmann::json::parse(reply.body);
    EXPECT_EQ(j.at("statistic"), "mdev");
    EXPECT_EQ(j.at("points"), 2000);
    EXPECT_EQ(j.at("serial"), "S\xEF\xBF\xBD" "1");  // not UTF-8: replaced
    EXPECT_NE(j.at("source").get<std::string>().find("not the output"), std::string::npos);
    ASSERT_EQ(j.at("clockSteps").size(), 1u);
    EXPECT_EQ(j.at("clockSteps").at(0).at("jumpNs"), -1'000'000 + (1000 % 7) - (999 % 7));
    ASSERT_EQ(j.at("otherStretches").size(), 1u);
    EXPECT_EQ(j.at("otherStretches").at(0).at("points"), 499);
    ASSERT_FALSE(j.at("rows").empty());
    EXPECT_TRUE(j.at("rows").at(0).contains("alpha"));

    EXPECT_EQ(get("/api/stability?serial=S&since=0&statistic=allan").status, 400);
    EXPECT_EQ(get("/api/stability?serial=S&since=0&taus=all").status, 400);
    EXPECT_EQ(get("/api/stability?since=0").status, 400);
    clock.readable = false;
    EXPECT_EQ(get("/api/stability?serial=S&since=0").status, 503);
}

TEST(PercentEncode, EverythingButUnreservedBytes)
{
    // The last byte, 0xFF, is negative where char is signed; it must still come out as the two
    // digits FF.
    EXPECT_EQ(monitor::PercentEncode("a-Z_9.~ /?&=%\n\xff"), "a-Z_9.~%20%2F%3F%26%3D%25%0A%FF");
}

// What the library refuses before a request reaches the routes, over a plain socket: the status line
// of the answer to bytes sent as they are.
std::string StatusLine(std::uint16_t port, const std::string& request)
{
#ifdef _WIN32
    const SOCKET fd = socket(AF_INET, SOCK_STREAM, 0);
    const bool opened = fd != INVALID_SOCKET;
    constexpr int noSignal = 0;  // Winsock raises no SIGPIPE
#else
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const bool opened = fd >= 0;
    constexpr int noSignal = MSG_NOSIGNAL;
#endif
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!opened || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return "no connection";
    (void)send(fd, request.data(), static_cast<int>(request.size()), noSignal);
    std::string answer;
    char buffer[4096];
    for (int n; answer.find("\r\n") == std::string::npos &&
                (n = static_cast<int>(recv(fd, buffer, sizeof buffer, 0))) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
#ifdef _WIN32
    closesocket(fd);
#else
    close(fd);
#endif
    return answer.substr(0, answer.find("\r\n"));
}

class OverTheWire : public monitor_test::DaemonOnBus {};

TEST_F(OverTheWire, OddRequestsAreRefusedAndTheServerGoesOn)
{
    attach(U"TVX1");
    start();
    runFor(1000);
    struct Row {
        const char* legend;
        std::string request;
        const char* status;
    };
    const Row rows[] = {
        {"an unknown method", "BREW /metrics HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
        {"POST", "POST /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 3\r\n\r\nabc", "HTTP/1.1 405 Method Not Allowed"},
        {"a body said to be huge, never read", "GET /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"a chunked body", "GET /metrics HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"a target too long", "GET /" + std::string(10000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n",
         "HTTP/1.1 414 URI Too Long"},
        {"a header too long", "GET /metrics HTTP/1.1\r\nHost: x\r\nX: " + std::string(30000, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"HEAD", "HEAD /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.legend);
        EXPECT_EQ(StatusLine(daemon->port(), row.request), row.status);
    }
    const httplib::Result after = get("/metrics");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
    EXPECT_TRUE(Has(after->body, "tempravox_up{serial=\"TVX1\"} 1\n"));
}

}  // namespace
