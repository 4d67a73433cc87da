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
    if (layout.lengthMs == 0)
        layout.lengthMs = std::max(nowMs - firstKeptMs, HourMs);
    const std::int64_t count = std::max(columns, 1);
    // The columns before the last one cover the length, so the span is never short of it.
    const std::int64_t settled = std::max<std::int64_t>(count - 1, 1);
    const std::int64_t secondsPerColumn = (layout.lengthMs / 1000 + settled - 1) / settled;
    layout.columnMs = std::max<std::int64_t>(1, secondsPerColumn) * 1000;
    // The grid line at or before the last millisecond shown: nowMs lies in (lastStartMs, lastStartMs + columnMs].
    const std::int64_t last = nowMs - 1;
    const std::int64_t cell = last >= 0 ? last / layout.columnMs : (last - layout.columnMs + 1) / layout.columnMs;
    layout.lastStartMs = cell * layout.columnMs;
    layout.fromMs = layout.lastStartMs - (count - 1) * layout.columnMs;
    return layout;
}

ui::Color BandColor(const history::Column& column)
{
    if (column.secondsAntennaFault > 0)
        return AntennaFaultColor;
    if (column.secondsSignalLost > 0)
        return SignalLostColor;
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
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * magnitude >= rough)
            return factor * magnitude;
    return 10.0 * magnitude;
}

}  // namespace

PlotScale ScaleFor(const std::vector<ui::PlotColumn>& columns, bool fromZero)
{
    double low = INFINITY, high = -INFINITY;
    for (const ui::PlotColumn& column : columns)
        if (column.present && std::isfinite(column.min) && std::isfinite(column.max)) {
            low = std::min(low, column.min);
            high = std::max(high, column.max);
        }
    if (low > high)
        return fromZero ? PlotScale{0, 1} : PlotScale{-1, 1};
    if (fromZero)
        low = std::min(low, 0.0);
    // Four steps or so across the values; a flat line gets a step around its value.
    const double spread = high - low;
    const double step = NiceStep(spread > 0 ? spread / 4 : std::max(std::abs(high) / 10, 1e-3));
    PlotScale scale{std::floor(low / step) * step, std::ceil(high / step) * step};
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
    std::snprintf(text, sizeof text, "%.6g", std::abs(value) < 1e-12 ? 0.0 : value);
    return text;
}

std::string UtcText(std::int64_t utcMs)
{
    std::string shown = text::UtcText(utcMs).substr(0, 19);  // to the second
    shown[10] = ' ';
    return shown;
}

std::vector<std::string> EventRow(const history::Event& event)
{
    std::string duration = event.durationMs > 0 ? history::DurationText(event.durationMs) : std::string();
    std::string detail = event.detail;
    if (event.count > 1) {
        const std::string folded = std::to_string(event.count) + " in a row, longest " + history::DurationText(event.longestMs);
        detail = detail.empty() ? folded : folded + "; " + detail;
    }
    return {UtcText(event.utcMs), history::EventKindName(event.kind), std::move(duration), std::move(detail)};
}

}  // namespace history_window
