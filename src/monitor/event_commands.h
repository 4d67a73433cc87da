// The user's --on-event program, run for each event on a thread of its own, one at a time, from a
// bounded queue: a program that hangs is killed at its timeout, one that fails is logged, and the poll
// loop never waits for either. The event reaches it in the environment only (TEMPRAVOX_SERIAL,
// TEMPRAVOX_EVENT, TEMPRAVOX_TIME, TEMPRAVOX_DETAIL, TEMPRAVOX_DURATION), never in its arguments.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "history/history_values.h"
#include "monitor/journal.h"
#include "monitor/run_program.h"
#include "monitor/snapshot.h"

namespace monitor {

struct EventCommandOptions {
    std::vector<std::string> argv;  // the program, then its arguments
    std::int64_t timeoutMs = 30000;
    std::int64_t graceMs = 2000;  // between SIGTERM and SIGKILL
    std::size_t queueLimit = 64;  // events waiting beyond this are dropped, and counted
};

// An event of the unit with that whole serial (UTF-8), as its recorder stored it.
struct EventOfUnit {
    std::string serial;
    history::Event event;
};

// The event's variables: its time as ISO 8601 UTC with milliseconds, its duration in seconds.
EnvironmentVariables EventEnvironment(const EventOfUnit& event);

class EventCommands {
public:
    EventCommands(EventCommandOptions options, Journal& journal);
    ~EventCommands();  // a program still running is ended as at its timeout
    EventCommands(const EventCommands&) = delete;
    EventCommands& operator=(const EventCommands&) = delete;

    void submit(const EventOfUnit& event);
    CommandCounters counters() const;
    // Until the queue is empty and nothing runs (tests).
    void waitIdle();

private:
    void work();

    EventCommandOptions options_;
    Journal& journal_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<EventOfUnit> queue_;
    bool running_ = false;
    std::atomic<bool> stopping_{false};
    CommandCounters counters_;
    std::thread worker_;
};

}  // namespace monitor
