/*
 * Queues events under a mutex for a worker thread, which runs the configured program for one at a
 * time, then journals and counts the outcome. submit returns without waiting for the program. The
 * destructor sets stopping_, which is also passed to RunProgram, and joins the worker.
 */
#include "monitor/event_commands.h"

#include <cstdio>

#include "text/utc_text.h"

namespace monitor {

EnvironmentVariables EventEnvironment(const EventOfUnit& event)
{
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.3f", static_cast<double>(event.event.durationMs) / 1000.0);
    return {{"TEMPRAVOX_SERIAL", event.serial},
            {"TEMPRAVOX_EVENT", history::EventKindName(event.event.kind)},
            {"TEMPRAVOX_TIME", text::UtcText(event.event.utcMs)},
            {"TEMPRAVOX_DETAIL", event.event.detail},
            {"TEMPRAVOX_DURATION", duration}};
}

// worker_ is declared last, so the mutex, the queue and the flags exist before work() starts using
// them.
EventCommands::EventCommands(EventCommandOptions options, Journal& journal)
    : options_(std::move(options)), journal_(journal), worker_([this] { work(); })
{
}

EventCommands::~EventCommands()
{
    stopping_ = true;
    changed_.notify_all();
    worker_.join();
}

void EventCommands::submit(const EventOfUnit& event)
{
    {
        const std::lock_guard lock(mutex_);
        // The event being run has already left the queue: with a limit of 64, 64 more can wait
        // behind it.
        if (queue_.size() < options_.queueLimit) {
            queue_.push_back(event);
            changed_.notify_all();
            return;
        }
        ++counters_.dropped;
    }
    const std::string kind = history::EventKindName(event.event.kind);
    journal_.write({Priority::Warning, "on-event: queue full, " + kind + " not handed to the program", event.serial, kind});
}

CommandCounters EventCommands::counters() const
{
    const std::lock_guard lock(mutex_);
    return counters_;
}

void EventCommands::waitIdle()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !running_; });
}

void EventCommands::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Checked before the queue is, so events still waiting at the stop are not run.
        if (stopping_)
            return;
        const EventOfUnit event = queue_.front();
        queue_.pop_front();
        // Set under the same lock as the pop, or waitIdle could find the queue empty and take the
        // worker for idle.
        running_ = true;
        lock.unlock();
        const RunResult result =
            RunProgram(options_.argv, EventEnvironment(event), options_.timeoutMs, options_.graceMs, stopping_);
        const bool ok = result.outcome == RunOutcome::Succeeded;
        journal_.write({ok ? Priority::Info : Priority::Warning,
                        "on-event " + options_.argv.front() + " for " + history::EventKindName(event.event.kind) + ": " +
                            result.description,
                        event.serial, history::EventKindName(event.event.kind)});
        lock.lock();
        running_ = false;
        if (result.outcome == RunOutcome::Succeeded)
            ++counters_.succeeded;
        else if (result.outcome == RunOutcome::TimedOut)
            ++counters_.timedOut;
        else
            ++counters_.failed;
        // Wakes waitIdle, which shares this condition variable with the worker.
        changed_.notify_all();
    }
}

}  // namespace monitor
