/*
 * Turns the status flags, solutions and output state of one open unit into a stored sample per
 * second, and derives events from how consecutive samples differ. Each input method first calls
 * advance(), which closes the second that has ended with the values known until then, and only
 * afterwards stores its own value. Commits also renew the claim on the unit, which decides whether
 * this recorder writes samples or stands by. opened() must come first, since advance() does
 * nothing until then, and gone() ends the recording and releases the claim.
 */
#include "history/recorder.h"

#include <chrono>
#include <random>
#include <utility>

#include "history/setting_changes.h"
#include "protocol/input_report.h"

namespace history {

namespace {

std::uint64_t NewOwnerToken()
{
    std::random_device random;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The mask clears the top bit, so the token also fits a signed 64-bit integer.
    return (static_cast<std::uint64_t>(random()) << 32 ^ random() ^ now) & 0x7fffffffffffffffULL;
}

}  // namespace

OutputState OutputStateOf(const protocol::Configuration& c)
{
    return {c.outputEnabled, c.frequencyHz(), c.lowPower.value_or(false), c.fll.value_or(false)};
}

std::int64_t HostUtcMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Recorder::Recorder(Store& store, std::u16string serial, std::string face, Clock clock, const Store* elsewhere)
    : store_(store), elsewhere_(elsewhere), serial_(std::move(serial)), face_(std::move(face)), clock_(std::move(clock)),
      owner_(NewOwnerToken())
{
}

Recorder::~Recorder()
{
    // gone() still uses the store, the clock and onEvent, so all that they refer to must outlive
    // the recorder.
    if (open_)
        gone();
}

void Recorder::opened(const std::string& detail)
{
    const std::int64_t now = clock_();
    open_ = true;
    haveFlags_ = false;
    solution_.reset();
    previous_.reset();
    currentSecondMs_ = now - now % 1000;
    // The claim comes before the first event because record() drops derived events while standing
    // by, and UnitOpened is one of them.
    claim(now);
    lastCommitMs_ = now;
    firstBatchDue_ = true;
    record({now, EventKind::UnitOpened, 0, 1, 0, now, detail, face_}, true);
    resumed(now);
}

void Recorder::statusFlags(std::uint8_t flags)
{
    const std::int64_t now = clock_();
    // The ended second is sampled before the flags are replaced. With flags at 10.2 s and again at
    // 11.1 s, second 10 gets the first ones.
    advance(now);
    flags_ = flags;
    haveFlags_ = true;
    flagsMs_ = now;
}

void Recorder::solution(const unit::NavigationSolution& solution)
{
    const std::int64_t now = clock_();
    advance(now);
    solution_ = solution;
    solutionMs_ = now;
}

void Recorder::outputState(const OutputState& state)
{
    advance(clock_());
    output_ = state;
}

void Recorder::settingChanged(const std::string& name, const std::string& from, const std::string& to,
                              const std::string& face)
{
    const std::int64_t now = clock_();
    advance(now);
    // Not derived, so it is recorded even while another holder records the unit: only the face
    // that made the change can tell it.
    record(SettingChangedEvent(now, {name, from, to}, face), false);
}

void Recorder::factoryReset(const std::string& face)
{
    const std::int64_t now = clock_();
    advance(now);
    record({now, EventKind::FactoryReset, 0, 1, 0, now, {}, face}, false);
}

void Recorder::firmwareRefused(const std::string& detail)
{
    const std::int64_t now = clock_();
    advance(now);
    record({now, EventKind::FirmwareRefused, 0, 1, 0, now, detail, face_}, true);
}

void Recorder::clockSet(const std::string& detail)
{
    const std::int64_t now = clock_();
    advance(now);
    record({now, EventKind::ClockSet, 0, 1, 0, now, detail, face_}, false);
}

void Recorder::gone(const std::string& why)
{
    if (!open_)
        return;
    const std::int64_t now = clock_();
    // The order matters from here: the last sample and UnitGone are written first, then the forced
    // commit takes them in, and only then is the unit released for another recorder to claim.
    advance(now);
    // The second it went in counts when the unit was heard in it.
    if (haveFlags_ && flagsMs_ >= currentSecondMs_)
        takeSecond(currentSecondMs_);
    record({now, EventKind::UnitGone, 0, 1, 0, now, why, face_}, true);
    commitIfDue(now, true);
    if (claimed_)
        store_.release(serial_, owner_);
    claimed_ = false;
    standby_ = false;
    open_ = false;
    currentSecondMs_ = -1;
}

void Recorder::tick()
{
    advance(clock_());
}

Health Recorder::health() const
{
    const Health stored = store_.health();
    // A fault of the store itself outranks standing by.
    if (stored.state != HealthState::Ok)
        return stored;
    if (open_ && standby_) {
        // The holder's process id is asked of the store whose claim made this recorder stand by.
        const auto pid = (recordedElsewhere_ ? *elsewhere_ : store_).claimHolderPid(serial_);
        return {HealthState::Standby, "another process" + (pid ? " (" + std::to_string(*pid) + ")" : std::string()) +
                                          " records this unit"};
    }
    return stored;
}

void Recorder::advance(std::int64_t nowMs)
{
    if (!open_)
        return;
    const std::int64_t second = nowMs - nowMs % 1000;
    // One call takes one sample, however many seconds went by: a jump from second 10 to 14 stores
    // second 10 and leaves 11 to 13 as a gap.
    if (second > currentSecondMs_) {
        if (haveFlags_)
            takeSecond(currentSecondMs_);
        currentSecondMs_ = second;
        // The first sample is committed as soon as it is taken: a process started again after a
        // crash keeps what it records from its first second on.
        if (std::exchange(firstBatchDue_, false))
            (void)store_.commit(nowMs);
    } else if (second < currentSecondMs_) {
        currentSecondMs_ = second;  // the host clock went back (set from GNSS): go on from there
    }
    commitIfDue(nowMs, false);
}

void Recorder::takeSecond(std::int64_t secondMs)
{
    Sample s;
    s.utcMs = secondMs;
    s.antennaOk = protocol::AntennaOk(flags_);
    s.signalOk = protocol::SignalOk(flags_);
    // The solution's age is measured at the end of the second. For second 10000 a solution from
    // 8000 is exactly 3000 ms old and still counts; one from 7999 does not.
    const bool fresh = solution_ && secondMs + 1000 - solutionMs_ <= SolutionStaleMs;
    if (fresh) {
        const unit::NavigationSolution& n = *solution_;
        s.fixValid = n.givesTime();
        if (n.satellites) {
            s.satellitesUsed = n.satellitesUsed();
            // With no satellite used there is no signal strength to average, so the field stays
            // empty.
            if (*s.satellitesUsed > 0)
                s.cnoDbHz = n.meanCnoDbHz();
        }
        if (n.clockBiasNs)
            s.biasNs = *n.clockBiasNs;
        if (n.clockDriftNsPerS)
            s.driftNsPerS = *n.clockDriftNsPerS;
        if (s.fixValid) {
            s.latitudeDeg = n.latitudeDeg;
            s.longitudeDeg = n.longitudeDeg;
            s.altitudeM = n.altitudeMslM;
        }
    }
    if (output_) {
        s.outputOn = output_->on;
        s.frequencyHz = output_->frequencyHz;
        s.lowPower = output_->lowPower;
        s.fll = output_->fll;
    }
    // Standing by leaves previous_ untouched as well as the store, so no event is derived from a
    // second that was not recorded.
    if (standby_)
        return;
    // A state that changes is an event; the first sample after opening sets the state silently.
    if (previous_) {
        // A loss stores its second in sinceMs, and the return reports the time between: lost at
        // 100000 and back at 107000 gives a duration of 7000 ms. When no loss time is known (-1),
        // the return is passed over silently.
        const auto transition = [&](bool was, bool now, std::int64_t& sinceMs, EventKind lost, EventKind regained) {
            if (was && !now) {
                sinceMs = secondMs;
                record({secondMs, lost, 0, 1, 0, secondMs, {}, face_}, true);
            } else if (!was && now && sinceMs >= 0) {
                const std::int64_t duration = secondMs - sinceMs;
                record({secondMs, regained, duration, 1, duration, secondMs, {}, face_}, true);
                sinceMs = -1;
            }
        };
        transition(previous_->signalOk, s.signalOk, signalLostSinceMs_, EventKind::SignalLost, EventKind::SignalRegained);
        transition(previous_->antennaOk, s.antennaOk, antennaFaultSinceMs_, EventKind::AntennaFault, EventKind::AntennaCleared);
        transition(previous_->fixValid, s.fixValid, fixLostSinceMs_, EventKind::FixLost, EventKind::FixRegained);
    }
    previous_ = s;
    store_.appendSample(serial_, s);
}

void Recorder::record(Event event, bool derived)
{
    if (derived && standby_)
        return;  // the process that records the unit tells it
    // The store may fold the event into an earlier one, so onEvent gets what appendEvent returns.
    // Without a writable store it gets the event as it was made.
    const Event stored = store_.writable() ? store_.appendEvent(serial_, event) : event;
    if (onEvent)
        onEvent(stored);
}

void Recorder::commitIfDue(std::int64_t nowMs, bool force)
{
    if (!force && nowMs - lastCommitMs_ < commitIntervalMs_)
        return;
    lastCommitMs_ = nowMs;
    const bool wasStandby = standby_;
    // The claim is renewed before the commit, so a takeover and its RecordingResumed event go into
    // the same batch.
    claim(nowMs);
    if (wasStandby && !standby_)
        previous_.reset();  // taken over: the state is set afresh
    resumed(nowMs);
    (void)store_.commit(nowMs);
}

// Renews the claim, or takes it over when its holder has gone quiet. Without a writable store the
// recorder still derives events for onEvent; only another holder of the claim stops it, here or in
// the other store.
void Recorder::claim(std::int64_t nowMs)
{
    recordedElsewhere_ = elsewhere_ && elsewhere_->claimLive(serial_, nowMs);
    if (recordedElsewhere_) {
        // An own claim is given up as soon as the other store has a live one, so that the unit is
        // not claimed in both.
        if (claimed_)
            store_.release(serial_, owner_);
        claimed_ = false;
        standby_ = true;
        return;
    }
    const Store::Claim claim = store_.claim(serial_, owner_, nowMs);
    claimed_ = claim.held;
    // A claim not held means standing by only when the store could have been written.
    standby_ = !claimed_ && store_.writable();
    takenFromPid_ = claim.takenFromPid;
}

// After a takeover from a holder that did not release the unit: the gap in the record is its doing.
void Recorder::resumed(std::int64_t nowMs)
{
    if (!takenFromPid_)
        return;
    const std::string detail = "after process " + std::to_string(*takenFromPid_) + " stopped without closing the unit";
    // Cleared before recording, so that each takeover is told once.
    takenFromPid_.reset();
    record({nowMs, EventKind::RecordingResumed, 0, 1, 0, nowMs, detail, face_}, true);
}

// The collector's callback captures `this`, so the sink must stay where it was built, and the
// recorder must outlive it.
RecordingSink::RecordingSink(Recorder& recorder)
    : recorder_(recorder), collector_([this](const unit::NavigationSolution& s) { recorder_.solution(s); })
{
}

void RecordingSink::status(std::uint8_t flags)
{
    collector_.status(flags);
    recorder_.statusFlags(flags);
}

}  // namespace history
