#include "history/history_values.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace history {

namespace {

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

// "24 hours", "7 days", else the duration.
std::string SpanText(std::int64_t ms)
{
    constexpr std::int64_t Hour = 3600 * 1000;
    char text[48];
    if (ms % (24 * Hour) == 0 && ms >= 2 * 24 * Hour)
        std::snprintf(text, sizeof text, "%lld days", static_cast<long long>(ms / (24 * Hour)));
    else if (ms % Hour == 0 && ms > 0)
        std::snprintf(text, sizeof text, "%lld %s", static_cast<long long>(ms / Hour),
                      ms == Hour ? "hour" : "hours");
    else
        return DurationText(ms);
    return text;
}

}  // namespace

// "41 s", "3 min 20 s", "3 h 12 min", "2 days 4 h": the two largest units, rounded down.
std::string DurationText(std::int64_t ms)
{
    const std::int64_t s = ms / 1000;
    char text[48];
    if (s < 60)
        std::snprintf(text, sizeof text, "%lld s", static_cast<long long>(s));
    else if (s < 3600)
        std::snprintf(text, sizeof text, "%lld min %lld s", static_cast<long long>(s / 60),
                      static_cast<long long>(s % 60));
    else if (s < 86400)
        std::snprintf(text, sizeof text, "%lld h %lld min", static_cast<long long>(s / 3600),
                      static_cast<long long>(s % 3600 / 60));
    else
        std::snprintf(text, sizeof text, "%lld %s %lld h", static_cast<long long>(s / 86400),
                      s / 86400 == 1 ? "day" : "days", static_cast<long long>(s % 86400 / 3600));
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
    if (s.secondsRecorded == 0)
        return "Nothing recorded in the last " + SpanText(spanMs);
    char percent[32];
    // Two decimals, but never rounded up to 100 while a second was lost.
    double shown = std::floor(s.lockedPercent * 100.0) / 100.0;
    std::snprintf(percent, sizeof percent, "%.2f", shown);
    std::string text = std::string("Locked ") + percent + " % of ";
    if (s.secondsRecorded * 1000 >= spanMs)
        text += "the last " + SpanText(spanMs);
    else
        text += DurationText(s.secondsRecorded * 1000) + " recorded in the last " + SpanText(spanMs);
    if (s.losses == 0)
        return text + "; no losses";
    text += "; " + std::to_string(s.losses) + (s.losses == 1 ? " loss" : " losses") + ", longest " +
            DurationText(s.longestLossMs);
    if (s.lastLossUtcMs)
        text += "; last one " + DurationText(nowMs - *s.lastLossUtcMs) + " ago";
    return text;
}

}  // namespace history
