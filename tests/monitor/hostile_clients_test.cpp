// The monitor as a program, tried as a hostile client would: connections held open slowly or silently,
// a header without end, a thousand ranges, framing that says two things, a history of any span; and
// what it says at the start, on a port in use and with its exit status.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <nlohmann/json.hpp>

#include "attack_clients.h"
#include "daemon_on_bus.h"
#include "history/recorder.h"
#include "history/store.h"
#include "protocol/input_report.h"
#include "unit/navigation.h"

namespace {

using attack::MonitorProcess;
using monitor_test::Has;

class HostileClients : public testing::Test {
protected:
    std::unique_ptr<MonitorProcess> start(std::vector<std::string> args = {})
    {
        args.insert(args.begin(), {"--store", (folder.path() / "history.sqlite").string()});
        if (std::find(args.begin(), args.end(), "--listen") == args.end())
            args.insert(args.end(), {"--listen", "127.0.0.1:0"});
        auto monitor = std::make_unique<MonitorProcess>(TEMPRAVOX_MONITOR_PROGRAM, args);
        EXPECT_NE(monitor->port, 0) << monitor->startLine;
        return monitor;
    }
    // `seconds` seconds of one unit whose antenna and signal are fine, with a fix or none.
    void record(std::int64_t seconds, bool fix = false)
    {
        constexpr std::int64_t StartMs = 1'700'000'000'000;
        history::Store store((folder.path() / "history.sqlite").string());
        std::int64_t nowMs = StartMs;
        history::Recorder recorder(store, u"SPAN-1", "monitor", [&] { return nowMs; });
        recorder.opened();
        for (std::int64_t i = 0; i < seconds; ++i) {
            nowMs = StartMs + i * 1000 + 100;
            recorder.statusFlags(protocol::StatusAntennaOk | protocol::StatusGpsSignalOk);
            if (fix) {
                unit::NavigationSolution s;
                s.fixOk = true;
                s.fixType = 3;
                s.clockBiasNs = 250'000 + 42 * i + (i * 7919 % 13);  // a drift and a little noise
                s.clockDriftNsPerS = 42;
                recorder.solution(s);
            }
            nowMs += 900;
            recorder.tick();
        }
        recorder.gone();
    }
    monitor_test::TemporaryFolder folder;
};

TEST_F(HostileClients, SlowAndSilentConnectionsHeldStallNoScrape)
{
    const auto monitor = start();
    const attack::HeldClients slow(monitor->port, 16, std::chrono::seconds(2));
    const attack::HeldClients silent(monitor->port, 64, std::nullopt);
    ASSERT_EQ(slow.connected() + silent.connected(), 80u);
    for (int i = 0; i < 4; ++i) {
        const attack::Exchange scrape = attack::Ask(monitor->port, attack::Get("/metrics"), std::chrono::seconds(2));
        EXPECT_EQ(attack::StatusLine(scrape.answer), "HTTP/1.1 200 OK") << "scrape " << i;
        EXPECT_TRUE(Has(scrape.answer, "tempravox_units 0\n"));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

TEST_F(HostileClients, ARequestHeadThatNeverEndsIsCutOff)
{
    const auto monitor = start();
    // A connection sending a byte a second is never idle, but its head is not in by the deadline.
    const int fd = attack::Connect(monitor->port);
    const auto begun = attack::Clock::now();
    bool cut = false;
    for (char c : std::string("GET /metrics HTTP/1.1\r\nX: ") + std::string(40, 'a')) {
        if (!attack::SendAll(fd, std::string_view(&c, 1)) ||
            !attack::ReadToEnd(fd, std::chrono::seconds(1)).empty() || attack::Clock::now() - begun > std::chrono::seconds(30)) {
            cut = true;
            break;
        }
    }
    close(fd);
    EXPECT_TRUE(cut);
    EXPECT_LT(attack::Clock::now() - begun, std::chrono::seconds(monitor::RequestSeconds + 5));
}

TEST_F(HostileClients, EndlessHeaderLinesAreCutShort)
{
    const auto monitor = start();
    std::vector<std::thread> floods;
    std::vector<std::size_t> taken(4);
    for (std::size_t i = 0; i < taken.size(); ++i)
        floods.emplace_back([&, i] { taken[i] = attack::FloodHeader(monitor->port, 256u << 20); });
    for (std::thread& t : floods)
        t.join();
    // What the socket buffers hold besides the connection's own pool, never the whole line.
    for (const std::size_t bytes : taken)
        EXPECT_LT(bytes, 16u << 20);
    EXPECT_EQ(attack::StatusLine(attack::Ask(monitor->port, attack::Get("/metrics")).answer), "HTTP/1.1 200 OK");
}

TEST_F(HostileClients, FramingTargetsAndRangesAnsweredAsTheManPageSays)
{
    const auto monitor = start();
    std::string ranges = "Range: bytes=0-";
    for (int i = 1; i < 1000; ++i)
        ranges += ",0-" + std::to_string(i);
    ranges += "\r\n";
    struct Row {
        const char* legend;
        std::string request;
        const char* status;
    };
    const Row rows[] = {
        {"a length given twice", "GET /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"two lengths", "GET /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nContent-Length: 5\r\n\r\nabcde",
         "HTTP/1.1 400 Bad Request"},
        {"a length and chunks", "GET /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"a target of 4 KiB", attack::Get("/" + std::string(4096, 'a')), "HTTP/1.1 404 Not Found"},
        {"a history target of 8 KiB", attack::Get("/api/history?since=0&serial=" + std::string(8150, 'a')), "HTTP/1.1 200 OK"},
        {"a target over 8 KiB", attack::Get("/" + std::string(8200, 'a')), "HTTP/1.1 414 URI Too Long"},
        {"a target over the connection's memory", attack::Get("/" + std::string(30000, 'a')), "HTTP/1.1 414 URI Too Long"},
        {"headers over the connection's memory", attack::Get("/metrics", "X: " + std::string(30000, 'a') + "\r\n"),
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"a thousand ranges of /metrics", attack::Get("/metrics", ranges), "HTTP/1.1 200 OK"},
        {"a thousand ranges of a history", attack::Get("/api/history?serial=S&since=0", ranges), "HTTP/1.1 200 OK"},
    };
    const std::size_t plain = attack::Ask(monitor->port, attack::Get("/metrics")).answer.size();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.legend);
        const std::string answer = attack::Ask(monitor->port, row.request).answer;
        EXPECT_EQ(attack::StatusLine(answer), row.status);
        EXPECT_FALSE(Has(answer, "multipart/byteranges"));
        EXPECT_LT(answer.size(), 2 * plain + row.request.size());  // one whole answer, however many ranges
    }
    EXPECT_TRUE(monitor->running());
}

// More seconds than a day, the most the history answer held before it was streamed.
TEST_F(HostileClients, AHistoryOfAnySpanIsStreamedWhole)
{
    constexpr std::int64_t Seconds = 86400 + 600;
    record(Seconds);
    const auto monitor = start();
    const std::string answer =
        attack::Ask(monitor->port, attack::Get("/api/history?serial=SPAN-1&since=0&format=csv"), std::chrono::seconds(60))
            .answer;
    ASSERT_EQ(attack::StatusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_TRUE(Has(answer, "Transfer-Encoding: chunked"));
    std::size_t rows = 0;
    // Each second's row: not locked, antenna and signal fine, no fix.
    for (std::size_t at = answer.find(",0,1,1,0,"); at != std::string::npos; at = answer.find(",0,1,1,0,", at + 1))
        ++rows;
    EXPECT_GE(rows, static_cast<std::size_t>(Seconds) - 2);
    EXPECT_TRUE(answer.ends_with("0\r\n\r\n"));  // the last chunk: the answer is whole
}

// Each stability analysis of three days reads every second kept; sixteen clients asking for one again
// and again must not stand between a scrape and its answer.
TEST_F(HostileClients, LongAnalysesAskedAgainAndAgainStallNoScrape)
{
    record(3 * 86400, true);
    const auto monitor = start();
    std::atomic<bool> stop{false};
    std::atomic<int> analysed{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 16; ++i)
        clients.emplace_back([&] {
            while (!stop) {
                const std::string answer =
                    attack::Ask(monitor->port, attack::Get("/api/stability?serial=SPAN-1&since=0"), std::chrono::seconds(60))
                        .answer;
                if (attack::StatusLine(answer) == "HTTP/1.1 200 OK")
                    ++analysed;
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int i = 0; i < 4; ++i) {
        const attack::Exchange scrape = attack::Ask(monitor->port, attack::Get("/metrics"), std::chrono::seconds(2));
        EXPECT_EQ(attack::StatusLine(scrape.answer), "HTTP/1.1 200 OK") << "scrape " << i << " " << scrape.ms << " ms";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    stop = true;
    for (std::thread& client : clients)
        client.join();
    EXPECT_GT(analysed.load(), 0);  // made all the same, a few at a time
}

TEST_F(HostileClients, StartLineAndFatalErrorsSayWhatAndWhy)
{
    const auto first = start();
    EXPECT_TRUE(std::regex_search(first->startLine,
                                  std::regex("^tempravox-monitor [^ ]+.*: listening on http://127\\.0\\.0\\.1:[0-9]+, store .*"
                                             "history\\.sqlite, 0 units found$")))
        << first->startLine;
    const std::string taken = "127.0.0.1:" + std::to_string(first->port);
    MonitorProcess second(TEMPRAVOX_MONITOR_PROGRAM, {"--store", (folder.path() / "other.sqlite").string(), "--listen", taken});
    EXPECT_EQ(second.startLine, "tempravox-monitor: cannot listen on " + taken + ": Address already in use");
    EXPECT_EQ(second.wait(), monitor::ExitCannotServe);
    EXPECT_EQ(attack::StatusLine(attack::Ask(first->port, attack::Get("/metrics")).answer), "HTTP/1.1 200 OK");

    MonitorProcess journalled(TEMPRAVOX_MONITOR_PROGRAM,
                              {"--store", (folder.path() / "other.sqlite").string(), "--listen", "127.0.0.1:0"},
                              {"JOURNAL_STREAM=8:1234"});
    EXPECT_EQ(journalled.startLine, "") << "under the journal, standard error says nothing";
    kill(journalled.pid(), SIGTERM);
    EXPECT_EQ(journalled.wait(), 0);
}

}  // namespace
