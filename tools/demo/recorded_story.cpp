#include "tools/demo/recorded_story.h"

#include <cmath>
#include <string>
#include <vector>

#include "history/recorder.h"
#include "sim/simulated_receiver.h"
#include "sim/simulated_unit.h"

namespace demo {

namespace {

constexpr std::int64_t SecondMs = 1000;
// The story commits once a simulated hour: in a live recorder's 5 s batches a week is 120,960 commits,
// and their transactions, not the rows, took nearly all of the time.
constexpr std::int64_t StoryCommitIntervalMs = 3600 * SecondMs;

enum class Trouble { None, SignalLost, AntennaFault, Unplugged };

// The story, as fractions of the span: when each trouble begins and how long it lasts.
struct Episode {
    // A share of the whole span, while the length is in absolute seconds: over 7 days, 0.25 starts
    // at second 151,200 and lasts 41 seconds.
    double at;
    std::int64_t seconds;
    Trouble trouble;
};
constexpr Episode Episodes[] = {
    {0.10, 4, Trouble::SignalLost},
    {0.25, 41, Trouble::SignalLost},
    {0.40, 12 * 60, Trouble::AntennaFault},
    {0.55, 60 * 60, Trouble::Unplugged},
    {0.70, 3 * 60, Trouble::SignalLost},
    {0.95, 1, Trouble::SignalLost},
};
// Must fall outside the unplugged hour, because the loop skips those seconds before it looks for
// the change. Over one day the hour ends at second 51,120 and the change comes at 69,120.
constexpr double SettingChangeAt = 0.80;
// A short loss half an hour before the end, so the last hour shows one as well.
constexpr std::int64_t LastLossBeforeEndMs = 30 * 60 * SecondMs;
constexpr std::int64_t LastLossSeconds = 12;

// The receiver's clock: a drift that wanders slowly around its centre (RecordedStory), a bias that is
// its integral plus a few ns of noise, and the receiver stepping its clock by 1 ms whenever the bias
// leaves +-0.5 ms (it starts near the edge, so the story has a step every few hours).
constexpr double BiasStartNs = 480'000;
constexpr double ClockStepNs = 1'000'000;

double BiasNoiseNs(std::int64_t secondIndex)
{
    // A fixed scramble of the second (splitmix64): uniform, some 3 ns rms.
    auto z = static_cast<std::uint64_t>(secondIndex) + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return 10.0 * (static_cast<double>(z >> 11) / 9007199254740992.0 - 0.5);
}

double DriftNsPerS(const RecordedStory& story, double hours)
{
    return story.driftCentreNsPerS + story.driftWanderNsPerS * std::sin(DriftRadiansPerHour * hours + story.driftPhaseRad);
}

std::int32_t ClockBiasNs(const RecordedStory& story, double hours, std::int64_t secondIndex)
{
    // The integral of DriftNsPerS over the seconds since the start.
    const double phase = story.driftPhaseRad;
    const double integral =
        story.driftCentreNsPerS * static_cast<double>(secondIndex) +
        story.driftWanderNsPerS * 3600.0 / DriftRadiansPerHour *
            (std::cos(phase) - std::cos(DriftRadiansPerHour * hours + phase));
    const double raw = BiasStartNs + integral + BiasNoiseNs(secondIndex);
    const double stepped = raw - ClockStepNs * std::floor((raw + ClockStepNs / 2) / ClockStepNs);
    return static_cast<std::int32_t>(std::lround(stepped));
}

// A receiver at the simulated receiver's fix that sees 8 to 12 satellites over the day, at 30 to 46
// dB-Hz (35 to 41 on average), and the clock above.
unit::NavigationSolution SolutionAt(std::int64_t utcMs, std::int64_t secondIndex, const RecordedStory& story)
{
    const double hours = static_cast<double>(secondIndex) / 3600.0;
    const int used = 10 + static_cast<int>(std::lround(2.0 * std::sin(hours * 0.52)));
    unit::NavigationSolution solution;
    solution.iTOW = static_cast<std::uint32_t>((utcMs % (7 * 86400 * SecondMs)));
    solution.fixType = 3;
    solution.fixOk = true;
    solution.latitudeDeg = sim::SimulatedReceiver::FixLatitude * 1e-7;
    solution.longitudeDeg = sim::SimulatedReceiver::FixLongitude * 1e-7;
    solution.altitudeMslM = sim::SimulatedReceiver::FixHeightMsl * 1e-3;
    solution.clockBiasNs = ClockBiasNs(story, hours, secondIndex);
    solution.clockDriftNsPerS = static_cast<std::int32_t>(std::lround(DriftNsPerS(story, hours)));
    std::vector<unit::SatelliteValue> satellites;
    for (int i = 0; i < used + 3; ++i) {
        unit::SatelliteValue satellite;
        satellite.svId = static_cast<std::uint8_t>(i + 1);
        satellite.used = i < used;
        satellite.cnoDbHz = static_cast<std::uint8_t>(
            38 + std::lround(2.5 * std::sin(hours * 0.25) + 4.0 * std::sin(hours * 0.3 + i) +
                             std::sin(static_cast<double>(secondIndex + i) * 1.3)));
        satellite.elevationDeg = static_cast<std::int8_t>(10 + 7 * i);
        satellites.push_back(satellite);
    }
    solution.satellites = std::move(satellites);
    return solution;
}

}  // namespace

StoryMarks RecordStory(history::Store& store, const std::u16string& serial, const RecordedStory& story)
{
    const std::int64_t spanSeconds = static_cast<std::int64_t>(story.days) * 86400;
    StoryMarks marks;
    marks.startMs = story.endMs - spanSeconds * SecondMs;

    struct Scheduled {
        std::int64_t from, to;  // second indices, [from, to)
        Trouble trouble;
    };
    std::vector<Scheduled> schedule;
    for (const Episode& episode : Episodes)
        schedule.push_back({static_cast<std::int64_t>(episode.at * static_cast<double>(spanSeconds)),
                            static_cast<std::int64_t>(episode.at * static_cast<double>(spanSeconds)) + episode.seconds,
                            episode.trouble});
    const std::int64_t lastLoss = spanSeconds - LastLossBeforeEndMs / SecondMs;
    schedule.push_back({lastLoss, lastLoss + LastLossSeconds, Trouble::SignalLost});
    for (const Scheduled& scheduled : schedule)
        if (scheduled.trouble == Trouble::SignalLost) {
            ++marks.signalLosses;
            if (scheduled.to - scheduled.from == 1)
                marks.oneSecondLossMs = marks.startMs + scheduled.from * SecondMs;
        }
    const std::int64_t settingChange = static_cast<std::int64_t>(SettingChangeAt * static_cast<double>(spanSeconds));

    std::int64_t nowMs = marks.startMs;
    history::Recorder recorder(store, serial, "demo", [&nowMs] { return nowMs; });
    recorder.setCommitInterval(StoryCommitIntervalMs);
    history::OutputState output{true, 10000000, false, false};
    bool plugged = true;
    recorder.opened("recorded by tempravox-demo");
    recorder.outputState(output);
    for (std::int64_t second = 0; second < spanSeconds; ++second) {
        nowMs = marks.startMs + second * SecondMs;
        Trouble trouble = Trouble::None;
        for (const Scheduled& scheduled : schedule)
            if (second >= scheduled.from && second < scheduled.to)
                trouble = scheduled.trouble;
        if (trouble == Trouble::Unplugged) {
            if (plugged)
                recorder.gone("unplugged");
            plugged = false;
            continue;
        }
        if (!plugged) {
            recorder.opened("plugged back in");
            recorder.outputState(output);
            plugged = true;
        }
        if (second == settingChange) {
            recorder.settingChanged("frequency", "10000000", std::to_string(story.frequencyHz), "window");
            output.frequencyHz = story.frequencyHz;
            recorder.outputState(output);
        }
        std::uint8_t flags = sim::StatusAntennaOk | sim::StatusGpsSignalOk;
        if (trouble == Trouble::SignalLost)
            flags = sim::StatusAntennaOk;
        else if (trouble == Trouble::AntennaFault)
            flags = 0;
        recorder.statusFlags(flags);
        if (trouble == Trouble::None)
            recorder.solution(SolutionAt(nowMs, second, story));
        recorder.tick();
    }
    nowMs = story.endMs;
    recorder.tick();
    return marks;
}

}  // namespace demo
