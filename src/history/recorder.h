// Records one open unit into a store: a sample a second from what the face's session decodes, and the
// events derived from them (signal, antenna, fix, the unit opened and gone) or reported by the face
// (settings, factory reset, refused firmware, clock set). One recorder per open unit; the face feeds it
// from its poll loop and calls tick() at least once a second.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "history/history_values.h"
#include "history/store.h"
#include "protocol/configuration_report.h"
#include "unit/navigation.h"

namespace history {

using Clock = std::function<std::int64_t()>;  // host UTC in ms
std::int64_t HostUtcMs();                      // the machine's clock, for the programs

// The output state read back from the unit.
struct OutputState {
    bool on = false;
    double frequencyHz = 0;
    bool lowPower = false;
    bool fll = false;
};

// The output state a configuration read back shows (an option the firmware lacks reads as off).
OutputState OutputStateOf(const protocol::Configuration& configuration);

inline constexpr std::int64_t CommitIntervalMs = 5 * 1000;
// A solution older than this no longer counts: no fix, no values.
inline constexpr std::int64_t SolutionStaleMs = 3 * 1000;

class Recorder {
public:
    // `elsewhere`, when given, is another store the unit may be recorded into (the monitor's): while it
    // holds a live claim on the unit this recorder stands by, writing only the events the face reports.
    Recorder(Store& store, std::u16string serial, std::string face, Clock clock, const Store* elsewhere = nullptr);
    ~Recorder();  // as gone() when the face did not say so
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Each event as it is stored (folded events again with their new count).
    std::function<void(const Event&)> onEvent;

    void opened(const std::string& detail = {});
    void statusFlags(std::uint8_t flags);
    void solution(const unit::NavigationSolution& solution);
    void outputState(const OutputState& state);
    void settingChanged(const std::string& name, const std::string& from, const std::string& to,
                        const std::string& face);
    void factoryReset(const std::string& face);
    void firmwareRefused(const std::string& detail);
    void clockSet(const std::string& detail);
    void gone(const std::string& why = {});
    // Takes the second(s) that ended into samples and commits: the first one at the end of the second
    // the unit was opened in, then every CommitIntervalMs.
    void tick();
    // Commits every `intervalMs` instead: for a bulk load played on a clock of its own (the demo's
    // recorded story), where each commit's transaction, not its rows, is what costs.
    void setCommitInterval(std::int64_t intervalMs) { commitIntervalMs_ = intervalMs; }

    Health health() const;
    const std::u16string& serial() const { return serial_; }

private:
    void advance(std::int64_t nowMs);
    void takeSecond(std::int64_t secondMs);
    void record(Event event, bool derived);
    void commitIfDue(std::int64_t nowMs, bool force);
    void claim(std::int64_t nowMs);
    void resumed(std::int64_t nowMs);

    Store& store_;
    const Store* elsewhere_;
    std::u16string serial_;
    std::string face_;
    Clock clock_;
    std::uint64_t owner_;
    bool claimed_ = false;
    std::optional<long long> takenFromPid_;  // by the last claim, until its event is written
    bool standby_ = false;  // another process holds the claim
    bool recordedElsewhere_ = false;  // in `elsewhere_`
    bool open_ = false;
    std::int64_t currentSecondMs_ = -1;
    std::int64_t lastCommitMs_ = 0;
    bool firstBatchDue_ = false;  // at the end of the second the unit was opened in
    std::int64_t commitIntervalMs_ = CommitIntervalMs;
    std::uint8_t flags_ = 0;
    bool haveFlags_ = false;
    std::int64_t flagsMs_ = 0;
    std::optional<unit::NavigationSolution> solution_;
    std::int64_t solutionMs_ = 0;
    std::optional<OutputState> output_;
    std::optional<Sample> previous_;
    std::int64_t signalLostSinceMs_ = -1;
    std::int64_t antennaFaultSinceMs_ = -1;
    std::int64_t fixLostSinceMs_ = -1;
};

// A StreamSink that hands the status flags and each complete solution to a recorder, for a face whose
// poll loop has no solutions of its own.
class RecordingSink : public unit::StreamSink {
public:
    explicit RecordingSink(Recorder& recorder);
    void status(std::uint8_t flags) override;
    void pvt(const gnss::NavPvt& message) override { collector_.pvt(message); }
    void clock(const gnss::NavClock& message) override { collector_.clock(message); }
    void sat(const gnss::NavSat& message) override { collector_.sat(message); }

private:
    Recorder& recorder_;
    unit::SolutionCollector collector_;
};

}  // namespace history
