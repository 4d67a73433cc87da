#include "history_window/history_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "text/utc_text.h"

namespace history_window {

std::int64_t SpanLengthMs(SpanChoice span)
{
    switch (span) {
    case SpanChoice::Hour:
        return HourMs;
    case SpanChoice::Day:
        return 24 * HourMs;
    case SpanChoice::Week:
        return 7 * 24 * HourMs;
    case SpanChoice::Month:
        return 30 * 24 * HourMs;
    // All has no length of its own; LayOutColumns takes the 0 as the sign to reach back to
    // firstKeptMs.
    case SpanChoice::All:
        break;
    }
    return 0;
}

ColumnLayout LayOutColumns(SpanChoice span, std::int64_t nowMs, std::int64_t firstKeptMs, int columns)
{
    ColumnLayout layout;
    layout.nowMs = nowMs;
    layout.lengthMs = SpanLengthMs(span);
    const std::int64_t count = std::max(columns, 1);
    if (layout.lengthMs == 0) {
        // All: whole seconds a column, the columns before the last one covering what was kept.
        const std::int64_t kept = std::max(nowMs - firstKeptMs, HourMs);
        const std::int64_t settled = std::max<std::int64_t>(count - 1, 1);
        layout.columnMs = std::max<std::int64_t>(1, (kept / 1000 + settled - 1) / settled) * 1000;
        layout.lengthMs = layout.columnMs * count;
    } else {
        layout.columnMs = std::max<std::int64_t>(1, layout.lengthMs / count);
    }
    // The grid line at or before the last millisecond shown: nowMs lies in (lastStartMs, lastStartMs + columnMs].
    const std::int64_t last = nowMs - 1;
    const std::int64_t cell = last >= 0 ? last / layout.columnMs : (last - layout.columnMs + 1) / layout.columnMs;
    layout.lastStartMs = cell * layout.columnMs;
    layout.fromMs = layout.lastStartMs - (count - 1) * layout.columnMs;
    return layout;
}

ColumnLayout LayOutZoom(std::int64_t fromMs, std::int64_t toMs, int columns)
{
    ColumnLayout layout;
    const std::int64_t count = std::max(columns, 1);
    layout.columnMs = std::max<std::int64_t>(1, (toMs - fromMs + count - 1) / count);
    layout.fromMs = fromMs;
    layout.lengthMs = layout.columnMs * count;
    layout.lastStartMs = fromMs + (count - 1) * layout.columnMs;
    layout.nowMs = layout.endMs();
    return layout;
}

namespace {

// `range` at least ShortestZoomMs wide and inside `limit`, moved rather than cut where it can be.
TimeRange Fit(TimeRange range, TimeRange limit)
{
    const std::int64_t limitMs = limit.toMs - limit.fromMs;
    std::int64_t lengthMs = std::clamp(range.toMs - range.fromMs, std::min(ShortestZoomMs, limitMs), limitMs);
    const std::int64_t middle = range.fromMs + (range.toMs - range.fromMs) / 2;
    std::int64_t fromMs = std::clamp(middle - lengthMs / 2, limit.fromMs, limit.toMs - lengthMs);
    return {fromMs, fromMs + lengthMs};
}

}  // namespace

TimeRange SweptRange(const ColumnLayout& layout, int firstColumn, int lastColumn)
{
    const auto [low, high] = std::minmax(firstColumn, lastColumn);
    const TimeRange limit{layout.fromMs, layout.endMs()};
    return Fit({layout.fromMs + low * layout.columnMs, layout.fromMs + (high + 1) * layout.columnMs}, limit);
}

TimeRange WheelRange(const ColumnLayout& layout, int column, int notches, TimeRange limit)
{
    // The time under the pointer stays under it.
    const double atMs = static_cast<double>(layout.fromMs) + (column + 0.5) * static_cast<double>(layout.columnMs);
    const double share = (atMs - static_cast<double>(layout.fromMs)) / static_cast<double>(layout.lengthMs);
    const double lengthMs = static_cast<double>(layout.lengthMs) * std::pow(2.0, -notches);
    const double fromMs = atMs - share * lengthMs;
    const TimeRange wanted{static_cast<std::int64_t>(std::llround(fromMs)),
                           static_cast<std::int64_t>(std::llround(fromMs + lengthMs))};
    // Fit centres on the middle; keep the pointer's side where the limit allows.
    TimeRange fitted = Fit(wanted, limit);
    const std::int64_t shift = std::clamp(wanted.fromMs - fitted.fromMs, limit.fromMs - fitted.fromMs,
                                          limit.toMs - fitted.toMs);
    return {fitted.fromMs + shift, fitted.toMs + shift};
}

TimeRange AroundEvent(std::int64_t eventMs, std::int64_t spanMs, TimeRange limit)
{
    const std::int64_t sideMs = std::max<std::int64_t>(spanMs / 10, ShortestZoomMs / 2);
    return Fit({eventMs - sideMs, eventMs + sideMs}, limit);
}

ui::Color BandColor(const history::Column& column)
{
    // The order of the tests is the ranking of the states: the first that holds a single second
    // decides the whole column.
    if (column.secondsAntennaFault > 0)
        return AntennaFaultColor;
    if (column.secondsSignalLost > 0)
        return SignalLostColor;
    // A column with no seconds in any state was not recorded, and must not fall through to locked.
    if (column.secondsAbsent > 0 || column.secondsLocked == 0)
        return AbsentColor;
    return LockedColor;
}

ui::PlotColumn PlotValue(const history::MinMeanMax& values)
{
    if (values.count <= 0)
        return {};
    return {values.min, values.max, true};
}

namespace {

// The smallest step of 1, 2 or 5 times a power of ten at least `rough`.
double NiceStep(double rough)
{
    // `rough` must be above zero for the logarithm; ScaleFor sees to that. For 0.03 the magnitude
    // is 0.01 and the step 0.05; for 7 it is 1 and the step 10.
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * magnitude >= rough)
            return factor * magnitude;
    // Reached only if rounding in the logarithm or the power leaves ten times the magnitude just
    // below `rough`.
    return 10.0 * magnitude;
}

}  // namespace

std::vector<double> PlotScale::ticks() const
{
    std::vector<double> values;
    if (!(step > 0) || !(max >= min))
        return values;
    for (double k = std::round(min / step); k * step <= max + step * 1e-9; k += 1)
        values.push_back(k * step);
    return values;
}

namespace {

// The value at `share` of the sorted values (nearest rank).
double Quantile(std::vector<double>& values, double share)
{
    const auto rank = static_cast<std::size_t>(std::floor(share * static_cast<double>(values.size() - 1)));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank), values.end());
    return values[rank];
}

}  // namespace

PlotScale ScaleFor(const std::vector<ui::PlotColumn>& columns, bool fromZero)
{
    std::vector<double> lows, highs;
    for (const ui::PlotColumn& column : columns)
        if (column.present && std::isfinite(column.min) && std::isfinite(column.max)) {
            lows.push_back(std::min(column.min, column.max));
            highs.push_back(std::max(column.min, column.max));
        }
    if (lows.empty())
        return fromZero ? PlotScale{0, 1, 0.25} : PlotScale{-1, 1, 0.5};
    double low = *std::min_element(lows.begin(), lows.end());
    double high = *std::max_element(highs.begin(), highs.end());
    // The values but the farthest few columns on each side; where those lie far off the rest (more
    // than the rest's own spread beyond it), the scale holds the rest and they are clipped.
    const double robustLow = Quantile(lows, OutlierShare);
    const double robustHigh = Quantile(highs, 1.0 - OutlierShare);
    const double robustSpread = std::max(robustHigh - robustLow, std::abs(robustHigh) / 100);
    if (robustLow - low > robustSpread)
        low = robustLow;
    if (high - robustHigh > robustSpread)
        high = robustHigh;
    if (fromZero)
        low = std::min(low, 0.0);
    // Three or four steps across the values, so each tick has room for its label; a flat line gets a
    // step around its value.
    const double spread = high - low;
    const double step = NiceStep(spread > 0 ? spread / 3 : std::max(std::abs(high) / 10, 1e-3));
    PlotScale scale{std::floor(low / step) * step, std::ceil(high / step) * step, step};
    if (scale.max - scale.min < step) {
        scale.min -= fromZero && scale.min >= 0 ? 0 : step;
        scale.max += step;
    }
    if (fromZero)
        scale.min = std::max(scale.min, 0.0);
    return scale;
}

std::string ScaleText(double value)
{
    char text[32];
    // Tiny remainders of the step arithmetic, and a negative zero, are written as a plain 0.
    std::snprintf(text, sizeof text, "%.6g", std::abs(value) < 1e-12 ? 0.0 : value);
    return text;
}

namespace {

std::string Upper(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::int64_t FloorTo(std::int64_t value, std::int64_t step)
{
    return value >= 0 ? value / step * step : -((-value + step - 1) / step) * step;
}

}  // namespace

// The one spelling, "2026-12-25T11:05:00.000Z", as the main window writes a time.
std::string UtcText(std::int64_t utcMs)
{
    std::string shown = text::UtcText(utcMs).substr(0, 19);  // to the second
    shown[4] = '.';
    shown[7] = '.';
    shown[10] = ' ';
    return shown;
}

std::vector<TimeTick> TimeTicks(const ColumnLayout& layout, int columns, std::size_t most)
{
    constexpr std::int64_t MinuteMs = 60 * 1000;
    constexpr std::int64_t DayMs = 24 * HourMs;
    constexpr std::int64_t Steps[] = {MinuteMs,     5 * MinuteMs, 10 * MinuteMs, 15 * MinuteMs, 30 * MinuteMs,
                                      HourMs,       2 * HourMs,   3 * HourMs,    6 * HourMs,    12 * HourMs,
                                      DayMs,        2 * DayMs,    7 * DayMs,     14 * DayMs,    30 * DayMs,
                                      91 * DayMs,   365 * DayMs};
    const std::int64_t fromMs = layout.fromMs;
    const std::int64_t endMs = layout.fromMs + layout.columnMs * columns;
    std::int64_t step = Steps[std::size(Steps) - 1];
    for (const std::int64_t candidate : Steps)
        if ((endMs - fromMs) / candidate <= static_cast<std::int64_t>(std::max<std::size_t>(most, 2))) {
            step = candidate;
            break;
        }
    std::vector<TimeTick> ticks;
    for (std::int64_t at = FloorTo(fromMs, step) + (fromMs % step == 0 ? 0 : step); at < endMs; at += step) {
        const std::string when = UtcText(at);
        ticks.push_back({static_cast<int>((at - fromMs) / layout.columnMs),
                         at % DayMs == 0 ? when.substr(0, 10) : when.substr(11, 5)});
    }
    return ticks;
}

std::string EventWords(history::EventKind kind)
{
    using history::EventKind;
    switch (kind) {
    case EventKind::UnitOpened: return "Unit opened";
    case EventKind::UnitGone: return "Unit unplugged";
    case EventKind::SignalLost: return "Signal lost";
    case EventKind::SignalRegained: return "Signal regained";
    case EventKind::AntennaFault: return "Antenna fault";
    case EventKind::AntennaCleared: return "Antenna fault cleared";
    case EventKind::FixLost: return "Fix lost";
    case EventKind::FixRegained: return "Fix regained";
    case EventKind::SettingChanged: return "Setting changed";
    case EventKind::FactoryReset: return "Factory reset";
    case EventKind::FirmwareRefused: return "Firmware refused";
    case EventKind::ClockSet: return "Computer clock set";
    case EventKind::RecordingResumed: return "Recording resumed";
    }
    return history::EventKindName(kind);
}

namespace {

// "frequency 10000000 -> 25000000" as "Frequency from 10000000 to 25000000"; any other text as it is.
std::string SettingWords(const std::string& detail)
{
    const auto space = detail.find(' ');
    const auto arrow = detail.find(" -> ");
    if (space == std::string::npos || arrow == std::string::npos || arrow < space)
        return Upper(detail);
    std::string name = detail.substr(0, space);
    std::string unit = name == "frequency" ? " Hz" : "";
    return Upper(name) + " from " + detail.substr(space + 1, arrow - space - 1) + unit + " to " +
           detail.substr(arrow + 4) + unit;
}

std::string FaceWords(const std::string& face)
{
    if (face.empty())
        return {};
    if (face == "window")
        return "by the window";
    if (face == "monitor")
        return "by the monitor";
    return "by " + face;
}

}  // namespace

std::vector<std::string> EventRow(const history::Event& event)
{
    using history::EventKind;
    std::string duration = event.durationMs > 0 ? history::DurationText(event.durationMs) : std::string();
    std::vector<std::string> parts;
    if (event.count > 1)
        parts.push_back(std::to_string(event.count) + " in a row, longest " + history::DurationText(event.longestMs));
    switch (event.kind) {
    case EventKind::SettingChanged:
        if (!event.detail.empty())
            parts.push_back(SettingWords(event.detail));
        break;
    case EventKind::UnitOpened:
    case EventKind::UnitGone:
    case EventKind::FactoryReset:
    case EventKind::ClockSet:
        if (!event.detail.empty())
            parts.push_back(Upper(event.detail));
        break;
    case EventKind::SignalRegained:
    case EventKind::FixRegained:
    case EventKind::AntennaCleared:
        if (event.durationMs > 0 && event.count <= 1) {
            // When it began: the same day's time alone.
            const std::string began = UtcText(event.utcMs - event.durationMs);
            parts.push_back("since " + (began.substr(0, 10) == UtcText(event.utcMs).substr(0, 10) ? began.substr(11) : began));
        }
        if (!event.detail.empty())
            parts.push_back(event.detail);
        break;
    default:
        if (!event.detail.empty())
            parts.push_back(event.detail);
        break;
    }
    std::string detail;
    for (const std::string& part : parts)
        detail += (detail.empty() ? "" : "; ") + part;
    if (event.kind == EventKind::UnitOpened || event.kind == EventKind::SettingChanged ||
        event.kind == EventKind::FactoryReset || event.kind == EventKind::ClockSet) {
        const std::string by = FaceWords(event.face);
        if (!by.empty())
            detail += (detail.empty() ? Upper(by) : " (" + by + ")");
    }
    return {UtcText(event.utcMs), EventWords(event.kind), std::move(duration), std::move(detail)};
}

std::string ReadoutText(std::int64_t utcMs, const std::string& quantity, double value, const ui::PlotColumn& column)
{
    std::string text = UtcText(utcMs) + "   " + quantity + " " + ScaleText(std::round(value * 100) / 100);
    if (column.present)
        text += column.min == column.max ? "   (recorded " + ScaleText(column.min) + ")"
                                         : "   (recorded " + ScaleText(column.min) + " to " + ScaleText(column.max) + ")";
    else
        text += "   (nothing recorded)";
    return text;
}

std::string BandDescription(const std::vector<ui::Color>& columns, const ColumnLayout& layout)
{
    const std::pair<ui::Color, const char*> states[] = {{SignalLostColor, "Signal lost"},
                                                        {AntennaFaultColor, "Antenna fault"},
                                                        {AbsentColor, "Unit absent or not recorded"}};
    std::string text;
    for (std::size_t start = 0; start < columns.size();) {
        std::size_t end = start + 1;
        while (end < columns.size() && columns[end] == columns[start])
            ++end;
        for (const auto& [colour, words] : states)
            if (columns[start] == colour) {
                const std::int64_t fromMs = layout.fromMs + static_cast<std::int64_t>(start) * layout.columnMs;
                const std::int64_t toMs = std::min(layout.fromMs + static_cast<std::int64_t>(end) * layout.columnMs,
                                                   std::max(layout.nowMs, fromMs));
                const std::string from = UtcText(fromMs), to = UtcText(toMs);
                text += (text.empty() ? "" : "; ") + std::string(words) + " " + from + " to " +
                        (from.substr(0, 10) == to.substr(0, 10) ? to.substr(11) : to);
            }
        start = end;
    }
    if (text.empty())
        return columns.empty() ? "Nothing recorded" : "Locked throughout";
    return text;
}

std::string PlotDescription(const std::string& quantity, const std::string& spanText,
                            const std::vector<ui::PlotColumn>& columns, int losses)
{
    double low = INFINITY, high = -INFINITY;
    const ui::PlotColumn* last = nullptr;
    for (const ui::PlotColumn& column : columns)
        if (column.present) {
            low = std::min(low, column.min);
            high = std::max(high, column.max);
            last = &column;
        }
    std::string text = quantity + " " + spanText + ": ";
    if (!last)
        text += "nothing recorded";
    else
        text += "lowest " + ScaleText(low) + ", highest " + ScaleText(high) + ", last " + ScaleText(last->max);
    text += "; " + std::to_string(losses) + (losses == 1 ? " signal loss" : " signal losses") + " in the span";
    return text;
}

}  // namespace history_window
