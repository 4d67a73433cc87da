// The receiver's estimate of its own clock over a span, from the samples' NAV-CLOCK bias (phase) and
// drift (frequency): not the unit's output, which only a counter measures. Gaps (unit absent, no fix,
// no clock reported) are never bridged: the span falls into continuous stretches of whole seconds.
// The receiver steps its clock (its bias jumps, by a millisecond as a rule); each step is found and
// taken out of the phase that follows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/history_values.h"
#include "stability/analysis.h"

namespace history {

class Store;

struct ClockStep {
    std::int64_t utcMs = 0;  // the second the bias jumped in
    double jumpNs = 0;       // beyond what the drift explains
};

struct ClockStretch {
    std::int64_t fromMs = 0;  // the first sample's second
    std::int64_t toMs = 0;    // the last sample's second
    std::vector<double> phase;      // seconds, one a second, the steps taken out
    std::vector<double> frequency;  // fractional, one a second
    std::vector<ClockStep> steps;
};

struct ReceiverClock {
    std::vector<ClockStretch> stretches;  // in time order
    bool readFailed = false;

    // The stretch with the most seconds; nullopt for none.
    std::optional<std::size_t> longest() const;
};

// A bias change in one second more than this beyond the drift is a clock step.
inline constexpr double ClockStepThresholdNs = 1000;

// Builds a ReceiverClock from samples in time order, one at a time (a week of them need not be held).
class ReceiverClockBuilder {
public:
    void add(const Sample& sample);
    ReceiverClock take() { return std::move(clock_); }

private:
    ReceiverClock clock_;
    std::optional<Sample> previous_;  // the last one with the clock, in the open stretch
    double removedNs_ = 0;            // the steps so far in the open stretch
};

ReceiverClock ReceiverClockFrom(const std::vector<Sample>& samples);
ReceiverClock ReceiverClockOf(const Store& store, const std::u16string& serial, std::int64_t fromMs, std::int64_t toMs);

// What is analysed: the bias as phase, or the drift as fractional frequency (whole ns/s: coarse).
enum class ClockSource { Bias, Drift };

// "the receiver's clock bias (its estimate of its own clock, not the output)", and the drift's.
std::string ClockSourceTitle(ClockSource source);

// The statistic of the longest stretch, at tau0 1 s; no stretch: an empty analysis.
struct ClockAnalysis {
    ReceiverClock clock;
    ClockSource source = ClockSource::Bias;
    std::optional<std::size_t> index;  // of the stretch analysed, in clock.stretches
    stability::Analysis analysis;

    const ClockStretch* stretch() const { return index ? &clock.stretches[*index] : nullptr; }
};
ClockAnalysis AnalyseReceiverClock(ReceiverClock clock, ClockSource source, stability::Statistic statistic,
                                   const stability::TauSet& taus);

// Which stretch was analysed, the steps taken out and the stretches left out, in a line each.
std::string ClockAnalysisNotes(const ClockAnalysis& analysis);
// The same as JSON members ("source":...,"serial":...,"from":...,"to":...,"clockSteps":[...],
// "otherStretches":[...]) for stability::Json; `serial` UTF-8.
std::string ClockJsonMembers(const ClockAnalysis& analysis, const std::string& serial);

}  // namespace history
