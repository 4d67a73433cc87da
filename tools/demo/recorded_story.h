// A history recorded in seconds: days of one unit played through a history::Recorder on a clock of its
// own, with a few signal losses (seconds to minutes), an antenna fault, an unplugged hour and a setting
// change, so the History window has something to show at once. The demo, the window's tests, the
// screenshot and the benchmarks record the same story.
#pragma once

#include <cstdint>
#include <string>

#include "history/store.h"

namespace demo {

// The drift wanders as driftCentreNsPerS + driftWanderNsPerS sin(DriftRadiansPerHour h + driftPhaseRad),
// h hours from the start.
inline constexpr double DriftRadiansPerHour = 0.4;

struct RecordedStory {
    int days = 7;
    std::int64_t endMs = 0;  // host UTC in ms of the last second recorded
    // What the unit's live values go on from: the drift its clock wanders around (and how far, slowly
    // over hours), and the frequency its last setting change set. It stands where the simulated
    // receiver has its fix.
    double driftCentreNsPerS = 0;
    double driftWanderNsPerS = 3;
    double driftPhaseRad = 0;  // of the wander at the story's start
    std::uint32_t frequencyHz = 25000000;
};

// What was played, so tests can find it again.
struct StoryMarks {
    std::int64_t startMs = 0;
    int signalLosses = 0;
    std::int64_t oneSecondLossMs = 0;  // the start of the shortest loss: a single second
};

StoryMarks RecordStory(history::Store& store, const std::u16string& serial, const RecordedStory& story);

}  // namespace demo
