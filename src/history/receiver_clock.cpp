/*
 * Turns per-second samples into continuous stretches of receiver clock phase and frequency,
 * analyses the longest one and reports the result as text or JSON members. Samples go through
 * ReceiverClockBuilder::add in time order, from a vector or streamed from the store, and take()
 * hands over the finished stretches. AnalyseReceiverClock keeps that clock inside the
 * ClockAnalysis with the index of the chosen stretch, and both report functions read the stretch
 * back through it.
 */
#include "history/receiver_clock.h"

#include <cmath>

#include "stability/data.h"

#include "history/store.h"
#include "stability/report.h"
#include "text/utc_text.h"

namespace history {

namespace {

constexpr std::int64_t SecondMs = 1000;

bool HasClock(const Sample& s)
{
    return s.fixValid && s.biasNs && s.driftNsPerS;
}

}  // namespace

std::optional<std::size_t> ReceiverClock::longest() const
{
    std::optional<std::size_t> best;
    // The comparison is strict, so the earliest stretch wins a tie: sizes 5, 9, 9 give index 1.
    for (std::size_t i = 0; i < stretches.size(); ++i)
        if (!best || stretches[i].phase.size() > stretches[*best].phase.size())
            best = i;
    return best;
}

void ReceiverClockBuilder::add(const Sample& s)
{
    if (!HasClock(s)) {
        // With the previous sample forgotten, the next usable one opens a new stretch.
        previous_.reset();
        return;
    }
    // A repeated second, a skipped one or a step back in time ends the stretch too: the vectors
    // hold no times and rely on exactly one value a second. The step total belongs to its stretch,
    // so it restarts at 0.
    if (!previous_ || s.utcMs - previous_->utcMs != SecondMs) {
        clock_.stretches.push_back({s.utcMs, s.utcMs, {}, {}, {}});
        removedNs_ = 0;
    } else {
        // The bias moves by the drift each second; what is more than that is a step.
        const double change = static_cast<double>(*s.biasNs - *previous_->biasNs);
        // The expected change is the mean of the two drifts. With bias 400 then -999550 ns and
        // drift 50 both times, the change is -999950 and `beyond` is -1000000. That goes into
        // removedNs_, so the phase continues at 450 ns.
        const double beyond = change - (*previous_->driftNsPerS + *s.driftNsPerS) / 2;
        if (std::fabs(beyond) > ClockStepThresholdNs) {
            removedNs_ += beyond;
            clock_.stretches.back().steps.push_back({s.utcMs, beyond});
        }
    }
    ClockStretch& stretch = clock_.stretches.back();
    stretch.toMs = s.utcMs;
    stretch.phase.push_back((static_cast<double>(*s.biasNs) - removedNs_) * 1e-9);
    stretch.frequency.push_back(*s.driftNsPerS * 1e-9);
    previous_ = s;
}

ReceiverClock ReceiverClockFrom(const std::vector<Sample>& samples)
{
    ReceiverClockBuilder builder;
    for (const Sample& s : samples)
        builder.add(s);
    return builder.take();
}

ReceiverClock ReceiverClockOf(const Store& store, const std::u16string& serial, std::int64_t fromMs, std::int64_t toMs)
{
    ReceiverClockBuilder builder;
    const bool read = store.forEachSample(serial, fromMs, toMs, [&](const Sample& s) {
        builder.add(s);
        return true;
    });
    ReceiverClock clock = builder.take();
    // Stretches built before a failed read are kept; this flag is what tells them from a complete
    // result.
    clock.readFailed = !read;
    return clock;
}

std::string ClockSourceTitle(ClockSource source)
{
    return source == ClockSource::Bias ? "the receiver's clock bias (its estimate of its own clock, not the output)"
                                       : "the receiver's clock drift (its estimate of its own clock, not the output)";
}

ClockAnalysis AnalyseReceiverClock(ReceiverClock clock, ClockSource source, stability::Statistic statistic,
                                   const stability::TauSet& taus)
{
    ClockAnalysis a{std::move(clock), source, {}, {statistic, 1, 0, {}}};
    // Taken from a.clock, since `clock` has been moved from. An index, unlike a pointer, stays
    // valid when the analysis is moved or copied.
    a.index = a.clock.longest();
    const ClockStretch* stretch = a.stretch();
    if (!stretch)
        return a;
    // The drift is a frequency, so it is summed into phase first; both sources then go through the
    // same analysis at 1 s spacing.
    const std::vector<double> phase =
        source == ClockSource::Bias ? stretch->phase : stability::PhaseFromFrequency(stretch->frequency, 1);
    a.analysis = stability::Analyse(phase, 1, statistic, taus);
    return a;
}

namespace {

std::string Seconds(std::int64_t ms)
{
    return std::to_string(ms / 1000) + " s";
}

}  // namespace

std::string ClockAnalysisNotes(const ClockAnalysis& a)
{
    const ClockStretch* stretch = a.stretch();
    if (!stretch)
        return "No continuous stretch with the receiver's clock (a fix and NAV-CLOCK each second) in the span.\n";
    // The 1000 ms added counts the last second as well: samples from :00 to :09 cover 10 s, not 9.
    std::string out = "Stretch " + text::UtcText(stretch->fromMs) + " to " + text::UtcText(stretch->toMs) + " (" +
                      Seconds(stretch->toMs - stretch->fromMs + 1000) + ", the longest without a gap)\n";
    for (const ClockStep& step : stretch->steps)
        out += "Clock step taken out at " + text::UtcText(step.utcMs) + ": " + stability::Number(step.jumpNs) + " ns\n";
    // Stretches are told apart by address, which works because stretch() points into this same
    // vector.
    for (const ClockStretch& other : a.clock.stretches)
        if (&other != stretch)
            out += "Left out (a gap before or after it): " + text::UtcText(other.fromMs) + " to " +
                   text::UtcText(other.toMs) + " (" + Seconds(other.toMs - other.fromMs + 1000) + ")\n";
    return out;
}

std::string ClockJsonMembers(const ClockAnalysis& a, const std::string& serial)
{
    const ClockStretch* stretch = a.stretch();
    std::string out = "\"source\":" + stability::JsonString(ClockSourceTitle(a.source)) +
                      ",\"serial\":" + stability::JsonString(serial);
    // Without a stretch "from" and "to" are left out, while the two arrays below are still
    // written, empty.
    if (stretch)
        out += ",\"from\":" + stability::JsonString(text::UtcText(stretch->fromMs)) +
               ",\"to\":" + stability::JsonString(text::UtcText(stretch->toMs));
    out += ",\"clockSteps\":[";
    if (stretch)
        for (std::size_t i = 0; i < stretch->steps.size(); ++i)
            out += std::string(i ? "," : "") + "{\"utc\":" + stability::JsonString(text::UtcText(stretch->steps[i].utcMs)) +
                   ",\"jumpNs\":" + stability::Number(stretch->steps[i].jumpNs) + "}";
    out += "],\"otherStretches\":[";
    // The loop index can't place the commas here, because the skipped stretch may be the first.
    bool first = true;
    for (const ClockStretch& other : a.clock.stretches)
        if (&other != stretch) {
            out += std::string(first ? "" : ",") + "{\"from\":" + stability::JsonString(text::UtcText(other.fromMs)) +
                   ",\"to\":" + stability::JsonString(text::UtcText(other.toMs)) +
                   ",\"points\":" + std::to_string(other.phase.size()) + "}";
            first = false;
        }
    return out + "]";
}

}  // namespace history
