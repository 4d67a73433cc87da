// The monitor as a whole, on any platform: the store, the fleet of units, the HTTP server, the
// textfile and the event program, wired together. `step` is one round of the poll loop, so that
// tests run it on the simulated bus; `RunDaemon` loops it until a stop is requested.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "fleet/fleet.h"
#include "history/store.h"
#include "monitor/event_commands.h"
#include "monitor/history_reader.h"
#include "monitor/http_server.h"
#include "monitor/journal.h"
#include "monitor/options.h"
#include "monitor/snapshot.h"
#include "platform/platform.h"

namespace monitor {

class TimeFeed;

class Daemon {
public:
    Daemon(const Options& options, platform::Platform& os, Journal& journal, fleet::NowUs nowUs);
    ~Daemon();
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    // Starts the HTTP server; false (`error`, also said in the journal) when it cannot listen.
    bool start(std::string& error);
    std::uint16_t port() const { return server_.port(); }
    std::string url() const;  // "http://127.0.0.1:9528", "https://[::1]:9528"
    std::string listening() const;  // the URL, and whether passwords are asked or it is insecure
    std::string storeText() const;  // its path, or "off"
    // One round: the units read, the snapshot published, the textfile written when due. Returns what
    // to wait for before the next.
    fleet::NextRound step();
    Snapshot snapshot() const;
    EventCommands* eventCommands() { return commands_.get(); }

private:
    void onEvent(const std::u16string& serial, const history::Event& event);
    void publish(std::int64_t nowMs);
    void writeTextfile(std::int64_t nowMs, const Snapshot& snapshot);

    Options options_;
    Journal& journal_;
    fleet::NowUs nowUs_;
    history::Store store_;
    std::unique_ptr<HistoryReader> reader_;
    std::unique_ptr<EventCommands> commands_;
    std::unique_ptr<TimeFeed> timeFeed_;
    // Before the fleet: its units say they are gone as it ends.
    std::map<std::string, std::vector<history::Event>> recentEvents_;  // by serial, at most RecentEventsPerUnit
    fleet::Fleet fleet_;
    mutable std::mutex snapshotMutex_;
    Snapshot snapshot_;
    HttpServer server_;
    std::optional<std::int64_t> lastTextfileMs_;
    std::string lastTextfileError_;
    std::map<std::string, std::string> lastHealth_;  // by serial ("" the store): "state: reason"
};

// What a program around the loop (the demo) does at its edges: told the URL once serving, called
// after every round, and the loop never sleeping longer than maxPauseMs.
struct LoopHooks {
    std::function<void(const std::string& url)> serving;
    std::function<void()> afterRound;
    std::uint32_t maxPauseMs = fleet::NextRound::NoLimit;
};

// The exit status when the HTTP server cannot listen (or serve).
inline constexpr int ExitCannotServe = 1;

// Runs until stopRequested; the exit status. `console` (standard error when started by hand, nothing
// when the journal is its output) gets one line at the start and the error that ends it.
int RunDaemon(const Options& options, platform::Platform& os, Journal& journal, fleet::NowUs nowUs,
              const std::function<bool()>& stopRequested, std::ostream* console, const LoopHooks& hooks = {});

}  // namespace monitor
