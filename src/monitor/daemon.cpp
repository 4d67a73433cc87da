#include "monitor/daemon.h"

#include <algorithm>
#include <ostream>

#include "cli/command_line.h"
#include "cli/stop_request.h"
#include "monitor/input_wait.h"
#include "monitor/metrics_text.h"
#include "monitor/textfile.h"
#include "monitor/time_feed.h"

namespace monitor {

namespace {

// A solution's messages come as a burst of reports over some milliseconds.
constexpr std::uint32_t BurstSettleMs = 20;

std::string HealthText(const RecordingHealth& health)
{
    return health.reason.empty() ? health.state : health.state + ": " + health.reason;
}

}  // namespace

Daemon::Daemon(const Options& options, platform::Platform& os, Journal& journal, NowUs nowUs)
    : options_(options),
      journal_(journal),
      nowUs_(std::move(nowUs)),
      store_(OpenRecordingStore(options.store, [this] { return nowUs_() / 1000; })),
      reader_(OpenHistoryReader(options.store)),
      commands_(options.onEvent.empty()
                    ? nullptr
                    : std::make_unique<EventCommands>(
                          EventCommandOptions{options.onEvent, options.eventTimeoutS * 1000}, journal)),
      timeFeed_(options.chronySocket ? MakeTimeFeed(*options.chronySocket) : nullptr),
      fleet_(
          os, *store_, nowUs_, [this](const UnitEvent& event) { onEvent(event); },
          [this](const unit::NavigationSolution& solution, std::int64_t arrivedUs) {
              if (timeFeed_)
                  timeFeed_->onSolution(solution, arrivedUs);
          }),
      server_(Sources{[this] { return snapshot(); }, reader_.get()}, options.web)
{
    publish(nowUs_() / 1000);
}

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

std::string Daemon::listening() const
{
    const bool v6 = options_.listen.host.find(':') != std::string::npos;
    return std::string(options_.web.tls ? "https://" : "http://") +
           (v6 ? "[" + options_.listen.host + "]" : options_.listen.host) + ":" + std::to_string(server_.port()) +
           (options_.web.users.empty() ? "" : " with passwords") +
           (IsLoopback(options_.listen) || options_.secured ? "" : " (insecure: other hosts reach it without TLS and a password)");
}

std::string Daemon::storeText() const { return options_.store.empty() ? std::string("off") : options_.store; }

NextRound Daemon::step()
{
    NextRound next = fleet_.step();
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

void Daemon::onEvent(const UnitEvent& event)
{
    std::string message = event.serial + ": " + event.kind;
    if (!event.detail.empty())
        message += " (" + event.detail + ")";
    if (event.count > 1)
        message += ", " + std::to_string(event.count) + " times";
    journal_.write({Priority::Notice, message, event.serial, event.kind});
    if (commands_)
        commands_->submit(event);
}

void Daemon::publish(std::int64_t nowMs)
{
    Snapshot next;
    next.takenMs = nowMs;
    next.units = fleet_.units();
    next.store = store_->health();
    if (commands_)
        next.commands = commands_->counters();

    // A change of recording health is said once, in the journal as well as in the metrics.
    const auto sayHealth = [this](const std::string& serial, const RecordingHealth& health) {
        std::string& last = lastHealth_[serial];
        const std::string now = HealthText(health);
        if (now == last)
            return;
        last = now;
        journal_.write({health.ok ? Priority::Info : Priority::Warning,
                        (serial.empty() ? std::string("history: ") : serial + ": recording ") + now, serial, {}});
    };
    sayHealth({}, next.store);
    for (const UnitSnapshot& u : next.units)
        if (u.reading.up)
            sayHealth(u.reading.serial, u.recording);
    if (const std::string notice = store_->takeNotice(); !notice.empty())
        journal_.write({Priority::Warning, "history: " + notice, {}, {}});

    if (options_.textfileDirectory &&
        (!lastTextfileMs_ || nowMs - *lastTextfileMs_ >= options_.intervalS * 1000 || nowMs < *lastTextfileMs_))
        writeTextfile(nowMs, next);

    const std::lock_guard lock(snapshotMutex_);
    snapshot_ = std::move(next);
}

void Daemon::writeTextfile(std::int64_t nowMs, const Snapshot& snapshot)
{
    lastTextfileMs_ = nowMs;
    std::string error;
    WriteTextfile(*options_.textfileDirectory, MetricsText(snapshot), error);
    if (error != lastTextfileError_)
        journal_.write({error.empty() ? Priority::Info : Priority::Warning,
                        error.empty() ? "textfile written again" : "textfile: " + error, {}, {}});
    lastTextfileError_ = error;
}

int RunDaemon(const Options& options, platform::Platform& os, Journal& journal, NowUs nowUs,
              const std::function<bool()>& stopRequested, std::ostream* console)
{
    Daemon daemon(options, os, journal, std::move(nowUs));
    std::string error;
    if (!daemon.start(error)) {
        if (console)
            *console << "tempravox-monitor: " << error << std::endl;
        return ExitCannotServe;
    }
    const std::intptr_t stop = cli::StopWaitable();
    NextRound next = daemon.step();
    if (console) {
        const std::size_t units = daemon.snapshot().units.size();
        *console << "tempravox-monitor " << cli::ProgramVersion() << ": listening on " << daemon.listening()
                 << ", store " << daemon.storeText() << ", " << units << (units == 1 ? " unit" : " units")
                 << " found" << std::endl;
    }
    for (bool first = true; !stopRequested(); first = false) {
        if (!first)
            next = daemon.step();
        if (next.pauseMs == NextRound::NoLimit) {
            // Nothing open and the bus tells of changes: asleep until it does, or until the textfile is due.
            if (stop == -1)
                next.pauseMs = RescanIntervalMs;
            else
                next.waitables.push_back(stop);
            if (options.textfileDirectory)
                next.pauseMs = static_cast<std::uint32_t>(std::min<std::int64_t>(next.pauseMs, options.intervalS * 1000));
        }
        if (next.waitables.empty())
            os.Sleep(next.pauseMs);
        else if (WaitForInput(next.waitables, next.pauseMs))
            os.Sleep(BurstSettleMs);  // the first report of a burst: the next round takes the whole burst
    }
    journal.write({Priority::Info, "stopping", {}, {}});
    return 0;
}

}  // namespace monitor
