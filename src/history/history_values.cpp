/*
 * Turns history values into words: stable names for event kinds and health states, durations, and
 * the one-sentence summary of a span. SummaryText builds its sentence from SpanWords, which names
 * the span relative to nowMs, and DurationText, which spells lengths of time. Nothing here reads a
 * clock, so the caller's nowMs decides the wording.
 */
#include "history/history_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "text/utc_text.h"

namespace history {

namespace {

// The size has to equal the number of entries. A spare slot would hold a null name, which
// EventKindFromName would then compare with.
constexpr std::array<std::pair<EventKind, const char*>, 13> KindNames{{
    {EventKind::UnitOpened, "unit-opened"},
    {EventKind::UnitGone, "unit-gone"},
    {EventKind::SignalLost, "signal-lost"},
    {EventKind::SignalRegained, "signal-regained"},
    {EventKind::AntennaFault, "antenna-fault"},
    {EventKind::AntennaCleared, "antenna-cleared"},
    {EventKind::FixLost, "fix-lost"},
    {EventKind::FixRegained, "fix-regained"},
    {EventKind::SettingChanged, "setting-changed"},
    {EventKind::FactoryReset, "factory-reset"},
    {EventKind::FirmwareRefused, "firmware-refused"},
    {EventKind::ClockSet, "clock-set"},
    {EventKind::RecordingResumed, "recording-resumed"},
}};

// "hour", "24 hours", "7 days", else the duration: as "the last ..." reads.
std::string SpanText(std::int64_t ms)
{
    constexpr std::int64_t Hour = 3600 * 1000;
    char text[48];
    if (ms == Hour)
        return "hour";
    // Days start at two: 24 hours fails the second test and reads "24 hours", 48 hours reads "2
    // days", and 90 minutes falls through to "1 h 30 min".
    if (ms % (24 * Hour) == 0 && ms >= 2 * 24 * Hour)
        std::snprintf(text, sizeof text, "%lld days", static_cast<long long>(ms / (24 * Hour)));
    else if (ms % Hour == 0 && ms > 0)
        std::snprintf(text, sizeof text, "%lld hours", static_cast<long long>(ms / Hour));
    else
        return DurationText(ms);
    return text;
}

// "2026-12-30 00:00 UTC", to the second where it has seconds: the one spelling, made to be read.
std::string WhenText(std::int64_t utcMs)
{
    // Relies on UtcText giving date, one separator and time in its first 19 characters: index 10
    // is the separator, and index 16 starts the seconds.
    std::string when = text::UtcText(utcMs).substr(0, 19);
    when[10] = ' ';
    if (when.compare(16, 3, ":00") == 0)
        when.resize(16);
    return when + " UTC";
}

// "the last 24 hours" for a span ending now, else "between ... and ...".
std::string SpanWords(const Summary& s, std::int64_t nowMs)
{
    // The match is exact: a span ending even 1 ms before nowMs is worded "between ... and ...".
    if (s.toMs == nowMs)
        return "the last " + SpanText(s.toMs - s.fromMs);
    return "between " + WhenText(s.fromMs) + " and " + WhenText(s.toMs);
}

}  // namespace

// "41 s", "3 min 20 s", "3 h 12 min", "2 days 4 h 12 min": down to the minute (the second under an
// hour), rounded down, its zero parts after the first left out.
std::string DurationText(std::int64_t ms)
{
    const std::int64_t s = ms / 1000;
    std::string text;
    // Appends one part with a space before it unless it is the first. `always` keeps the leading
    // part; a later zero is skipped, so 86700 s gives "1 day 5 min".
    const auto part = [&text](std::int64_t amount, const char* unit, bool always) {
        if (amount == 0 && !always)
            return;
        if (!text.empty())
            text += ' ';
        text += std::to_string(amount) + ' ' + unit;
    };
    if (s < 60) {
        part(s, "s", true);
    } else if (s < 3600) {
        part(s / 60, "min", true);
        part(s % 60, "s", false);
    } else if (s < 86400) {
        part(s / 3600, "h", true);
        // % and / run left to right: 11520 s leaves 720 s after 3 hours, which is 12 minutes.
        part(s % 3600 / 60, "min", false);
    } else {
        part(s / 86400, s / 86400 == 1 ? "day" : "days", true);
        part(s % 86400 / 3600, "h", false);
        part(s % 3600 / 60, "min", false);
    }
    return text;
}

const char* EventKindName(EventKind kind)
{
    for (const auto& [k, name] : KindNames)
        if (k == kind)
            return name;
    return "unknown";
}

std::optional<EventKind> EventKindFromName(const std::string& name)
{
    for (const auto& [k, n] : KindNames)
        if (name == n)
            return k;
    return std::nullopt;
}

const char* HealthStateName(HealthState state)
{
    // Without a default label a compiler can warn when a new state lacks a name; a value outside
    // the enum falls through to "unknown".
    switch (state) {
    case HealthState::Ok: return "ok";
    case HealthState::Standby: return "standby";
    case HealthState::Paused: return "paused";
    case HealthState::Off: return "off";
    }
    return "unknown";
}

std::string SummaryText(const Summary& s, std::int64_t nowMs)
{
    const std::int64_t spanMs = s.toMs - s.fromMs;
    // With nothing recorded a percentage has no meaning, so the sentence ends here and losses go
    // unmentioned.
    if (s.secondsRecorded == 0)
        return std::string("Nothing recorded ") + (s.toMs == nowMs ? "in " : "") + SpanWords(s, nowMs);
    char percent[32];
    // Two decimals, but never rounded up to 100 while a second was lost.
    double shown = std::floor(s.lockedPercent * 100.0) / 100.0;
    // For example 99.996 becomes 9999.6, floors to 9999 and shows 99.99, where %.2f alone would
    // print 100.00.
    std::snprintf(percent, sizeof percent, "%.2f", shown);
    std::string text = std::string("Locked ") + percent + " % of ";
    // One missing second changes the wording: 86399 s recorded of a day ending now reads "23 h 59
    // min recorded in the last 24 hours".
    if (s.secondsRecorded * 1000 >= spanMs)
        text += (s.toMs == nowMs ? "" : "the time ") + SpanWords(s, nowMs);
    else
        text += DurationText(s.secondsRecorded * 1000) + " recorded " + (s.toMs == nowMs ? "in " : "") + SpanWords(s, nowMs);
    if (s.losses == 0)
        return text + "; no losses";
    text += "; " + std::to_string(s.losses) + (s.losses == 1 ? " loss" : " losses") + ", longest " +
            DurationText(s.longestLossMs);
    // The age counts from nowMs, not from the end of the span, so it also holds for a span in the
    // past.
    if (s.lastLossUtcMs)
        text += "; last one " + DurationText(nowMs - *s.lastLossUtcMs) + " ago";
    return text;
}

}  // namespace history
