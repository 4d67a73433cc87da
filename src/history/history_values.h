// What the history keeps of a unit, as plain values: a sample a second, events, the columns of a span
// drawn into pixels, and the summary of a span.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "unit/navigation.h"

namespace history {

// One second of an open unit. Values the unit did not give in that second are left out (nullopt).
struct Sample {
    std::int64_t utcMs = 0;  // host UTC, the start of the second
    bool antennaOk = false;
    bool signalOk = false;  // the unit's GPS signal flag, with the antenna fine
    bool fixValid = false;  // a fresh fix that gives the time
    std::optional<int> satellitesUsed;
    std::optional<double> cnoDbHz;  // average over the satellites used
    // The receiver's estimate of its own clock (NAV-CLOCK): bias is phase, drift is frequency.
    std::optional<std::int64_t> biasNs;
    std::optional<double> driftNsPerS;
    std::optional<double> latitudeDeg;
    std::optional<double> longitudeDeg;
    std::optional<double> altitudeM;
    // The output as last read back; nullopt before the first read-back.
    std::optional<bool> outputOn;
    std::optional<double> frequencyHz;
    std::optional<bool> lowPower;
    std::optional<bool> fll;

    bool locked() const { return unit::Locked(antennaOk, signalOk, fixValid); }
};

enum class EventKind {
    UnitOpened,
    UnitGone,
    SignalLost,
    SignalRegained,
    AntennaFault,
    AntennaCleared,
    FixLost,
    FixRegained,
    SettingChanged,
    FactoryReset,
    FirmwareRefused,
    ClockSet,
    RecordingResumed,  // taken over from a process that stopped without closing the unit
};

// Stable names ("unit-opened", "signal-lost", ...), as CSV, JSON and the journal show them.
const char* EventKindName(EventKind kind);
std::optional<EventKind> EventKindFromName(const std::string& name);

struct Event {
    std::int64_t utcMs = 0;
    EventKind kind = EventKind::UnitOpened;
    // Regained / cleared events: how long the state lasted, summed over the losses folded into this one.
    std::int64_t durationMs = 0;
    int count = 1;                // losses (or faults) folded into this event; 1 when nothing was folded
    std::int64_t longestMs = 0;   // regained / cleared events: the longest single one folded in
    std::int64_t lastMs = 0;      // lost / fault events: when the latest one folded in began (utcMs if none)
    std::string detail;           // e.g. "frequency 10000000 -> 10000000.5"
    std::string face;             // "window", "tempravoxctl", "monitor"
};

struct MinMeanMax {
    double min = 0;
    double mean = 0;
    double max = 0;
    int count = 0;  // values that went in; 0: no value in this column
};

// One pixel column of a span: seconds per state are counted, never averaged away.
struct Column {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    int secondsLocked = 0;
    int secondsSignalLost = 0;
    int secondsAntennaFault = 0;
    int secondsAbsent = 0;  // no sample: the unit was not open, or not recorded
    MinMeanMax satellites;
    MinMeanMax cno;
    MinMeanMax drift;
};

struct Summary {
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;
    double lockedPercent = 0;        // of the seconds recorded in the span
    std::int64_t secondsRecorded = 0;
    int losses = 0;                  // signal losses begun in the span
    std::int64_t longestLossMs = 0;
    std::optional<std::int64_t> lastLossUtcMs;
};

// "Locked 99.93 % of the last 24 hours; 2 losses, longest 41 s; last one 3 h 12 min ago"; a span that
// does not end at nowMs is "between 2026-12-30 00:00 UTC and 2026-12-31 00:00 UTC".
std::string SummaryText(const Summary& summary, std::int64_t nowMs);
// "41 s", "3 min 20 s", "3 h 12 min", "2 days 4 h 12 min": down to the minute (the second under an
// hour), rounded down, zero parts after the first left out.
std::string DurationText(std::int64_t ms);

// Whether a store (or a recorder) is recording, and why not.
enum class HealthState {
    Ok,       // recording
    Standby,  // another process records this unit; this one only reads
    Paused,   // a write failed (no space, no permission); retried now and then
    Off,      // switched off, or the store cannot be used (newer schema)
};

struct Health {
    HealthState state = HealthState::Ok;
    std::string reason;  // empty when Ok
};

const char* HealthStateName(HealthState state);  // "ok", "standby", "paused", "off"

}  // namespace history
