/*
 * Wires the store, the fleet, the HTTP server and the optional outputs together and runs the poll
 * loop over them. In a round the fleet calls back with events and navigation solutions; publish
 * then gathers the outcome into a Snapshot and puts it in place under snapshotMutex_. The server
 * gets its copy through snapshot(), under the same mutex. RunDaemon calls start() before the first
 * round, and a failed start ends the run.
 */
#include "monitor/daemon.h"

#include <algorithm>
#include <ostream>

#include "cli/command_line.h"
#include "cli/stop_request.h"
#include "monitor/metrics_text.h"
#include "monitor/textfile.h"
#include "monitor/time_feed.h"
#include "unit/unit_strings.h"

namespace monitor {

namespace {

constexpr const char* Face = "monitor";

std::string HealthText(const history::Health& health)
{
    const std::string state = history::HealthStateName(health.state);
    return health.reason.empty() ? state : state + ": " + health.reason;
}

}  // namespace

// Members are built in the header's order, not this list's. The fleet's callbacks use journal_,
// commands_, timeFeed_ and recentEvents_, so these must stay declared before fleet_ to be alive
// for as long as it can call.
Daemon::Daemon(const Options& options, platform::Platform& os, Journal& journal, fleet::NowUs nowUs)
    : options_(options),
      journal_(journal),
      nowUs_(std::move(nowUs)),
      store_(options.store),
      reader_(OpenHistoryReader(options.store)),
      commands_(options.onEvent.empty()
                    ? nullptr
                    : std::make_unique<EventCommands>(
                          EventCommandOptions{options.onEvent, options.eventTimeoutS * 1000}, journal)),
      timeFeed_(options.chronySocket ? MakeTimeFeed(*options.chronySocket) : nullptr),
      fleet_(
          os, store_, Face, nowUs_,
          [this](const std::u16string& serial, const history::Event& event) { onEvent(serial, event); },
          [this](const unit::NavigationSolution& solution, std::int64_t arrivedUs) {
              if (timeFeed_)
                  timeFeed_->onSolution(solution, arrivedUs);
          }),
      server_(Sources{[this] { return snapshot(); }, reader_.get()}, options.web)
{
    // Gives snapshot() a time and the store's health before the first round. With a textfile
    // directory set it also writes the first file, since lastTextfileMs_ is still empty.
    publish(nowUs_() / 1000);
}

// The server stops first, while everything its snapshot callback reads is still alive. Defined
// here because the header only declares TimeFeed, and deleting it through the unique_ptr needs the
// whole type.
Daemon::~Daemon() { server_.stop(); }

bool Daemon::start(std::string& error)
{
    if (!server_.start(options_.listen, error)) {
        journal_.write({Priority::Error, error, {}, {}});
        return false;
    }
    journal_.write({Priority::Info, "serving on " + listening() + ", history " + storeText(), {}, {}});
    return true;
}

std::string Daemon::url() const
{
    const bool v6 = options_.listen.host.find(':') != std::string::npos;
    return std::string(options_.web.tls ? "https://" : "http://") +
           (v6 ? "[" + options_.listen.host + "]" : options_.listen.host) + ":" + std::to_string(server_.port());
}

std::string Daemon::listening() const
{
    return url() + (options_.web.users.empty() ? "" : " with passwords") +
           (IsLoopback(options_.listen) || options_.secured ? "" : " (insecure: other hosts reach it without TLS and a password)");
}

std::string Daemon::storeText() const { return options_.store.empty() ? std::string("off") : options_.store; }

fleet::NextRound Daemon::step()
{
    fleet::NextRound next = fleet_.step();
    publish(nowUs_() / 1000);
    return next;
}

Snapshot Daemon::snapshot() const
{
    Snapshot copy;
    {
        const std::lock_guard lock(snapshotMutex_);
        copy = snapshot_;
    }
    // The loop may sleep for long with nothing open: ages are told as of the scrape.
    copy.takenMs = std::max(copy.takenMs, nowUs_() / 1000);
    return copy;
}

// recentEvents_ has no lock: this and publish must run on the same thread.
void Daemon::onEvent(const std::u16string& serial, const history::Event& event)
{
    const std::string unit = unit::Utf8(serial);
    const std::string kind = history::EventKindName(event.kind);
    std::string message = unit + ": " + kind;
    if (!event.detail.empty())
        message += " (" + event.detail + ")";
    if (event.count > 1)
        message += ", " + std::to_string(event.count) + " times";
    journal_.write({Priority::Notice, message, unit, kind});
    // A folded event comes again with its new count: it takes its own place.
    std::vector<history::Event>& recent = recentEvents_[unit];
    const auto same = std::find_if(recent.begin(), recent.end(), [&](const history::Event& e) {
        return e.kind == event.kind && e.utcMs == event.utcMs;
    });
    if (same != recent.end())
        *same = event;
    else {
        // Newest last, so the front is the oldest. A repeat of an event already pushed out is
        // appended as new.
        recent.push_back(event);
        if (recent.size() > RecentEventsPerUnit)
            recent.erase(recent.begin());
    }
    if (commands_)
        commands_->submit({unit, event});
}

void Daemon::publish(std::int64_t nowMs)
{
    Snapshot next;
    next.takenMs = nowMs;
    next.units = fleet_.units();
    next.recentEvents = recentEvents_;
    next.store = store_.health();
    if (commands_)
        next.commands = commands_->counters();
    if (timeFeed_)
        next.timeFeed = timeFeed_->counters();

    // A change of recording health is said once, in the journal as well as in the metrics.
    const auto sayHealth = [this](const std::string& serial, const history::Health& health) {
        std::string& last = lastHealth_[serial];
        const std::string now = HealthText(health);
        if (now == last)
            return;
        last = now;
        journal_.write({health.state == history::HealthState::Ok ? Priority::Info : Priority::Warning,
                        (serial.empty() ? std::string("history: ") : serial + ": recording ") + now, serial, {}});
    };
    sayHealth({}, next.store);
    // A unit that is down keeps its last text, so coming back in the same health is not said
    // again.
    for (const fleet::UnitSnapshot& u : next.units)
        if (u.reading.up)
            sayHealth(u.reading.serial, u.recording);
    if (const std::string notice = store_.takeNotice(); !notice.empty())
        journal_.write({Priority::Warning, "history: " + notice, {}, {}});

    // Written the first time, then once the interval has passed, and at once when the clock was
    // set back, which would otherwise hold the file up until time caught up. With intervalS 15 and
    // a last write at 100000 ms, 114999 is too early and 115000 is due.
    if (options_.textfileDirectory &&
        (!lastTextfileMs_ || nowMs - *lastTextfileMs_ >= options_.intervalS * 1000 || nowMs < *lastTextfileMs_))
        writeTextfile(nowMs, next);

    const std::lock_guard lock(snapshotMutex_);
    snapshot_ = std::move(next);
}

void Daemon::writeTextfile(std::int64_t nowMs, const Snapshot& snapshot)
{
    // Noted before the write, so that a failed one is tried again an interval later, not in the
    // next round.
    lastTextfileMs_ = nowMs;
    std::string error;
    WriteTextfile(*options_.textfileDirectory, MetricsText(snapshot), error);
    // Only a change of the error text is said: a repeated failure stays quiet, and the first
    // success after it is told.
    if (error != lastTextfileError_)
        journal_.write({error.empty() ? Priority::Info : Priority::Warning,
                        error.empty() ? "textfile written again" : "textfile: " + error, {}, {}});
    lastTextfileError_ = error;
}

int RunDaemon(const Options& options, platform::Platform& os, Journal& journal, fleet::NowUs nowUs,
              const std::function<bool()>& stopRequested, std::ostream* console, const LoopHooks& hooks)
{
    Daemon daemon(options, os, journal, std::move(nowUs));
    std::string error;
    if (!daemon.start(error)) {
        if (console)
            *console << "tempravox-monitor: " << error << std::endl;
        return ExitCannotServe;
    }
    const std::intptr_t stop = cli::StopWaitable();
    // Asleep for no longer than the textfile allows.
    const std::uint32_t longestMs =
        options.textfileDirectory
            ? static_cast<std::uint32_t>(std::min<std::int64_t>(options.intervalS * 1000, fleet::NextRound::NoLimit))
            : fleet::NextRound::NoLimit;
    // The shorter limit wins: an intervalS of 15 gives 15000 ms, and a hook that asks for 200
    // brings it down to 200.
    const std::uint32_t pauseMs = std::min(longestMs, hooks.maxPauseMs);
    // The first round runs before the greeting, so that the units it counts have been looked for.
    // The loop below skips its own first step and waits on this result.
    fleet::NextRound next = daemon.step();
    if (console) {
        const std::size_t units = daemon.snapshot().units.size();
        *console << "tempravox-monitor " << cli::ProgramVersion() << ": listening on " << daemon.listening()
                 << ", store " << daemon.storeText() << ", " << units << (units == 1 ? " unit" : " units")
                 << " found" << std::endl;
    }
    if (hooks.serving)
        hooks.serving(daemon.url());
    for (bool first = true; !stopRequested(); first = false) {
        if (!first)
            next = daemon.step();
        if (hooks.afterRound)
            hooks.afterRound();
        // next is moved away here and filled again by the step that begins the following turn.
        fleet::WaitForNextRound(os, std::move(next), stop, pauseMs);
    }
    journal.write({Priority::Info, "stopping", {}, {}});
    return 0;
}

}  // namespace monitor
