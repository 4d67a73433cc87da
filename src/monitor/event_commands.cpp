/*
 * Turns events into environment variables and runs the user's program for them on a worker thread.
 * submit() puts events in the queue from the caller's thread, and work() takes them out one by
 * one. mutex_ guards the queue, running_ and the counters, and is free while a program runs.
 * changed_ serves both directions: it tells the worker of new events and waitIdle() of finished
 * ones.
 */
#include "monitor/event_commands.h"

#include <cstdio>

namespace monitor {

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t days, int& year, unsigned& month, unsigned& day)
{
    // Moves day 0 to 0000-03-01, so that a leap day is the last day of its year. Day 19782 becomes
    // 739250: era 5, day 8765 of the era, year 23, day 365 of that year, month index 11 counted
    // from March, which gives 2024-02-29.
    days += 719468;
    // Rounds down for days before the shifted origin too, where plain division would round towards
    // zero; an era is 400 years, or 146097 days.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

std::string UtcText(std::int64_t utcMs)
{
    // The remainder is made non-negative so that times before 1970 work: -1 gives 999 ms and
    // second -1, hence 1969-12-31T23:59:59.999Z.
    const std::int64_t ms = ((utcMs % 1000) + 1000) % 1000;
    const std::int64_t seconds = (utcMs - ms) / 1000;
    const std::int64_t secondOfDay = ((seconds % 86400) + 86400) % 86400;
    int year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays((seconds - secondOfDay) / 86400, year, month, day);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", year, month, day,
                  static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                  static_cast<int>(secondOfDay % 60), static_cast<int>(ms));
    return text;
}

EnvironmentVariables EventEnvironment(const UnitEvent& event)
{
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.3f", static_cast<double>(event.durationMs) / 1000.0);
    return {{"TEMPRAVOX_SERIAL", event.serial},
            {"TEMPRAVOX_EVENT", event.kind},
            {"TEMPRAVOX_TIME", UtcText(event.utcMs)},
            {"TEMPRAVOX_DETAIL", event.detail},
            {"TEMPRAVOX_DURATION", duration}};
}

// worker_ is the last member declared, so its thread starts when everything work() uses has been
// built.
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

void EventCommands::submit(const UnitEvent& event)
{
    {
        const std::lock_guard lock(mutex_);
        // The limit counts waiting events only; the one being run has already left the queue.
        if (queue_.size() < options_.queueLimit) {
            queue_.push_back(event);
            changed_.notify_all();
            return;
        }
        ++counters_.dropped;
    }
    // Written after mutex_ is released, so a slow journal holds up neither the worker nor
    // counters().
    journal_.write({Priority::Warning, "on-event: queue full, " + event.kind + " not handed to the program",
                    event.serial, event.kind});
}

CommandCounters EventCommands::counters() const
{
    const std::lock_guard lock(mutex_);
    return counters_;
}

void EventCommands::waitIdle()
{
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: an event leaves it before its program has run.
    changed_.wait(lock, [this] { return queue_.empty() && !running_; });
}

void EventCommands::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Checked before the queue, so events still waiting at shutdown are not run.
        if (stopping_)
            return;
        const UnitEvent event = queue_.front();
        queue_.pop_front();
        // Set under the same lock as the removal, so waitIdle() cannot find a moment between the
        // two that looks idle.
        running_ = true;
        lock.unlock();
        const RunResult result =
            RunProgram(options_.argv, EventEnvironment(event), options_.timeoutMs, options_.graceMs, stopping_);
        const bool ok = result.outcome == RunOutcome::Succeeded;
        journal_.write({ok ? Priority::Info : Priority::Warning,
                        "on-event " + options_.argv.front() + " for " + event.kind + ": " + result.description,
                        event.serial, event.kind});
        // The result is counted and running_ cleared under one lock, so a caller back from
        // waitIdle() finds this run in the counters.
        lock.lock();
        running_ = false;
        if (result.outcome == RunOutcome::Succeeded)
            ++counters_.succeeded;
        else if (result.outcome == RunOutcome::TimedOut)
            ++counters_.timedOut;
        else
            ++counters_.failed;
        changed_.notify_all();
    }
}

}  // namespace monitor
