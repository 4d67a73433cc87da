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

#include "monitor/event_commands.h"
#include "monitor/fleet.h"
#include "monitor/http_server.h"
#include "monitor/journal.h"
#include "monitor/options.h"
#include "monitor/recording.h"
#include "monitor/snapshot.h"
#include "platform/platform.h"

namespace monitor {

class TimeFeed;

class Daemon {
public:
    Daemon(const Options& options, platform::Platform& os, Journal& journal, NowUs nowUs);
    ~Daemon();
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    // Starts the HTTP server; false (`error`, also said in the journal) when it cannot listen.
    bool start(std::string& error);
    std::uint16_t port() const { return server_.port(); }
    std::string listening() const;  // "127.0.0.1:9528", "[::1]:9528"
    std::string storeText() const;  // its path, or "off"
    // One round: the units read, the snapshot published, the textfile written when due. Returns what
    // to wait for before the next.
    NextRound step();
    Snapshot snapshot() const;
    EventCommands* eventCommands() { return commands_.get(); }

private:
    void onEvent(const UnitEvent& event);
    void publish(std::int64_t nowMs);
    void writeTextfile(std::int64_t nowMs, const Snapshot& snapshot);

    Options options_;
    Journal& journal_;
    NowUs nowUs_;
    std::unique_ptr<RecordingStore> store_;
    std::unique_ptr<HistoryReader> reader_;
    std::unique_ptr<EventCommands> commands_;
    std::unique_ptr<TimeFeed> timeFeed_;
    Fleet fleet_;
    mutable std::mutex snapshotMutex_;
    Snapshot snapshot_;
    HttpServer server_;
    std::optional<std::int64_t> lastTextfileMs_;
    std::string lastTextfileError_;
    std::map<std::string, std::string> lastHealth_;  // by serial ("" the store): "state: reason"
};

// The exit status when the HTTP server cannot listen (or serve).
inline constexpr int ExitCannotServe = 1;

// Runs until stopRequested; the exit status. `console` (standard error when started by hand, nothing
// when the journal is its output) gets one line at the start and the error that ends it.
int RunDaemon(const Options& options, platform::Platform& os, Journal& journal, NowUs nowUs,
              const std::function<bool()>& stopRequested, std::ostream* console);

}  // namespace monitor
