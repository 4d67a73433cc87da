/*
 * Keeps one unit's session open from scan to scan and turns its reports into a reading, a lock
 * state and a recording. A poll passes the reports to the sink overrides, which feed the
 * collector; a finished solution comes back through the constructor's lambda. A session that fails
 * is closed, and the next listing tries to open it again.
 */
#include "fleet/unit_watch.h"

#include "protocol/input_report.h"

namespace fleet {

UnitWatch::UnitWatch(platform::Platform& os, const unit::UnitListing& listing, history::Store& store,
                     const std::string& face, NowUs nowUs, EventListener onEvent, SolutionListener onSolution)
    : session_(os),
      collector_([this](const unit::NavigationSolution& solution) {
          // The solution and its time are stored first, because updateLock reads both.
          reading_.solution = solution;
          solutionMs_ = nowMs();
          recorder_.solution(solution);
          updateLock(solutionMs_);
          if (onSolution_)
              onSolution_(solution, pvtArrivedUs_);
      }),
      nowUs_(std::move(nowUs)),
      recorder_(store, listing.serial, face, [this] { return nowMs(); }),
      face_(face),
      onSolution_(std::move(onSolution)),
      serial_(listing.serial),
      reading_(exposition::ReadingOf(listing))
{
    recorder_.onEvent = [this, onEvent = std::move(onEvent)](const history::Event& event) {
        ++events_[history::EventKindName(event.kind)];
        if (onEvent)
            onEvent(serial_, event);
    };
    // Comes last, so that events recorded while opening already reach the handler above.
    tryOpen();
}

UnitWatch::~UnitWatch()
{
    // A unit already marked gone has a closed session, so its end is not recorded twice.
    if (session_.isOpen())
        recorder_.gone(face_ + " stopped");
}

void UnitWatch::listed(const unit::UnitListing& listing)
{
    reading_.attached = true;
    reading_.firmware = listing.firmware();
    reading_.openProblem = listing.openProblem;
    if (!session_.isOpen())
        tryOpen();
}

void UnitWatch::tryOpen()
{
    if (reading_.openProblem != unit::OpenProblem::None || session_.open(serial_) != unit::UnitError::None)
        return;
    const std::int64_t now = nowMs();
    protocol::Configuration configuration;
    if (session_.readConfiguration(configuration) != unit::UnitError::None) {
        // Left open, the session would keep listed() from trying again.
        session_.close();
        return;
    }
    reading_.up = true;
    reading_.configuration = configuration;
    // Values of an earlier session must not count towards the lock; it stays off until a new
    // status report.
    reading_.statusFlags.reset();
    reading_.solution.reset();
    // Both intervals start at the opening, so the first poll neither restarts the messages nor
    // rereads the configuration early.
    lastConfigurationMs_ = now;
    lastNavigationMs_ = now;
    recorder_.opened();
    recorder_.outputState(history::OutputStateOf(configuration));
    // As the window and tempravoxctl do when they open a unit.
    if (session_.setNavigationMessageRates(1) != unit::UnitError::None)
        markGone("its messages could not be switched on");
}

void UnitWatch::markGone(const std::string& why)
{
    // Closed before updateLock, which needs an open session for a lock: a locked unit thus counts
    // one loss here.
    session_.close();
    reading_.up = false;
    updateLock(nowMs());
    recorder_.gone(why);
}

void UnitWatch::poll()
{
    if (!session_.isOpen())
        return;
    if (session_.poll(*this) != unit::UnitError::None) {
        markGone("its reports could not be read");
        return;
    }
    const std::int64_t now = nowMs();
    if (now - lastNavigationMs_ >= NavigationSilenceMs) {
        // Switched off by another face: on again, and a while before the next try.
        lastNavigationMs_ = now;
        ++navigationRestarts_;
        if (session_.setNavigationMessageRates(1) != unit::UnitError::None) {
            markGone("its messages could not be switched on");
            return;
        }
    }
    if (now - lastConfigurationMs_ >= ConfigurationRefreshMs)
        readConfiguration(now);
    // Runs without new input too, since a solution ages: one from 5000 ms is stale at 8000.
    updateLock(now);
    recorder_.tick();
}

void UnitWatch::readConfiguration(std::int64_t nowMs)
{
    // Set before the read, so a failed one also waits the full interval.
    lastConfigurationMs_ = nowMs;
    protocol::Configuration configuration;
    if (session_.readConfiguration(configuration) != unit::UnitError::None)
        return;  // the next read of its reports tells whether it is gone
    reading_.configuration = configuration;
    recorder_.outputState(history::OutputStateOf(configuration));
}

void UnitWatch::updateLock(std::int64_t nowMs)
{
    const bool fresh = reading_.solution && nowMs - solutionMs_ < SolutionStaleMs;
    const bool locked = session_.isOpen() && reading_.statusFlags &&
                        unit::Locked(*reading_.statusFlags, fresh ? &*reading_.solution : nullptr);
    if (locked == locked_)
        return;
    // locked_ still holds the old state here, so only a change from locked to unlocked counts.
    if (locked_)
        ++lockLosses_;
    locked_ = locked;
    lastLockChangeMs_ = nowMs;
}

void UnitWatch::status(std::uint8_t flags)
{
    reading_.statusFlags = flags;
    collector_.status(flags);
    recorder_.statusFlags(flags);
}

void UnitWatch::pvt(const gnss::NavPvt& message)
{
    // Taken before the collector runs, whose callback hands this time to onSolution_.
    pvtArrivedUs_ = nowUs_();
    collector_.pvt(message);
}

void UnitWatch::frame(const gnss::UbxFrame&, bool navigation)
{
    // Any navigation frame, not just NAV-PVT, puts off the restart in poll().
    if (navigation)
        lastNavigationMs_ = nowMs();
}

UnitSnapshot UnitWatch::snapshot() const
{
    UnitSnapshot s;
    s.reading = reading_;
    s.locked = locked_;
    s.lockLosses = lockLosses_;
    s.lastLockChangeMs = lastLockChangeMs_;
    s.navigationRestarts = navigationRestarts_;
    s.events = events_;
    s.recording = recorder_.health();
    return s;
}

}  // namespace fleet
