// What the faces read from the store: units, events, columns of a span, its summary, its samples.
#include <algorithm>
#include <cmath>
#include <limits>

#include "history/store.h"
#include "history/store_impl.h"
#include "history/store_schema.h"

namespace history {

namespace {

constexpr std::int64_t MinuteMs = 60 * 1000;
constexpr std::int64_t TenMinutesMs = 10 * MinuteMs;

// The rollup tables read the same way: ten-minute rows for wide columns, minute rows below that.
constexpr const char* SelectTenMinutes =
    "SELECT t, present, locked, lost, antenna, sats_n, sats_min, sats_sum, sats_max,"
    " cno_n, cno_min, cno_sum, cno_max, drift_n, drift_min, drift_sum, drift_max"
    " FROM tenminute WHERE unit = ?1 AND t >= ?2 AND t < ?3";
constexpr const char* SelectMinutes =
    "SELECT t, present, locked, lost, antenna, sats_n, sats_min, sats_sum, sats_max,"
    " cno_n, cno_min, cno_sum, cno_max, drift_n, drift_min, drift_sum, drift_max"
    " FROM minute WHERE unit = ?1 AND t >= ?2 AND t < ?3";

// min, sum and max in the store's scaled integers, turned into a MinMeanMax at the end.
struct Accumulator {
    std::int64_t count = 0;
    std::int64_t min = std::numeric_limits<std::int64_t>::max();
    std::int64_t max = std::numeric_limits<std::int64_t>::min();
    std::int64_t sum = 0;

    void add(std::int64_t n, std::int64_t lo, std::int64_t total, std::int64_t hi)
    {
        if (n == 0)
            return;
        count += n;
        min = std::min(min, lo);
        max = std::max(max, hi);
        sum += total;
    }
    MinMeanMax value(double scale) const
    {
        if (count == 0)
            return {};
        return {static_cast<double>(min) / scale, static_cast<double>(sum) / static_cast<double>(count) / scale,
                static_cast<double>(max) / scale, static_cast<int>(count)};
    }
};

struct ColumnAccumulator {
    std::int64_t present = 0, locked = 0, lost = 0, antenna = 0;
    Accumulator satellites, cno, drift;
};

std::int64_t Bound(const sql::Statement& row, int column, std::int64_t fallback)
{
    return row.isNull(column) ? fallback : row.int64(column);
}

}  // namespace

std::vector<std::u16string> Store::units() const
{
    Impl& m = *impl_;
    std::vector<std::u16string> serials;
    if (!m.readable())
        return serials;
    try {
        auto& select = m.statement("SELECT serial FROM unit ORDER BY serial");
        while (select.step())
            serials.push_back(SerialFromKey(select.blob(0)));
    } catch (const sql::SqlError&) {
    }
    return serials;
}

std::vector<Event> Store::events(const std::u16string& serial, std::int64_t fromMs, std::int64_t toMs) const
{
    Impl& m = *impl_;
    std::vector<Event> events;
    if (!m.readable())
        return events;
    try {
        const auto unit = m.unitId(serial, false);
        if (!unit)
            return events;
        auto& select = m.statement("SELECT t, kind, duration, count, longest, last, detail, face FROM event"
                                    " WHERE unit = ?1 AND t >= ?2 AND t < ?3 ORDER BY t, id");
        select.bind(1, *unit).bind(2, fromMs).bind(3, toMs);
        while (select.step()) {
            const auto kind = EventKindFromName(select.text(1));
            if (!kind)
                continue;  // a kind of a later version
            events.push_back({select.int64(0), *kind, select.int64(2), static_cast<int>(select.int64(3)),
                              select.int64(4), select.int64(5), select.text(6), select.text(7)});
        }
    } catch (const sql::SqlError&) {
    }
    return events;
}

std::vector<Column> Store::columns(const std::u16string& serial, std::int64_t fromMs, std::int64_t toMs,
                                   int columnCount) const
{
    Impl& m = *impl_;
    const int n = std::max(columnCount, 0);
    std::vector<Column> columns(static_cast<std::size_t>(n));
    if (n == 0)
        return columns;
    const std::int64_t spanMs = std::max<std::int64_t>(toMs - fromMs, 0);
    // Edges on whole ten minutes, minutes or seconds, as wide as the columns allow, so that a rollup
    // row or a second's sample falls into one column whole and a column's seconds add up.
    const std::int64_t width = spanMs / n;
    const std::int64_t grain = width >= TenMinutesMs ? TenMinutesMs : width >= MinuteMs ? MinuteMs : width >= 1000 ? 1000 : 1;
    std::vector<std::int64_t> edges(columns.size() + 1);
    for (std::size_t i = 0; i <= columns.size(); ++i) {
        const std::int64_t exact = fromMs + spanMs * static_cast<std::int64_t>(i) / n;
        edges[i] = i == 0 || i == columns.size() ? exact : exact - (exact % grain + grain) % grain;
    }
    const auto indexOf = [&](std::int64_t t) {
        const auto above = std::upper_bound(edges.begin() + 1, edges.end() - 1, t);
        return static_cast<std::size_t>(above - (edges.begin() + 1));
    };
    std::vector<ColumnAccumulator> sums(columns.size());
    try {
        const auto unit = m.readable() ? m.unitId(serial, false) : std::nullopt;
        if (unit && spanMs > 0) {
            auto& bounds = m.statement("SELECT (SELECT max(t) FROM tenminute WHERE unit = ?1),"
                                       " (SELECT max(t) FROM minute WHERE unit = ?1),"
                                       " (SELECT min(t) FROM sample WHERE unit = ?1)");
            bounds.bind(1, *unit);
            bounds.step();
            constexpr std::int64_t None = std::numeric_limits<std::int64_t>::min() / 2;
            const std::int64_t tenMinutesToMs = Bound(bounds, 0, None) + TenMinutesMs;
            const std::int64_t minutesToMs = Bound(bounds, 1, None) + MinuteMs;
            const std::int64_t samplesFromMs = Bound(bounds, 2, std::numeric_limits<std::int64_t>::max());
            bounds.reset();
            // From the coarsest rollup the columns allow, as far as it was rolled up (counts and
            // min/max are exact), then finer ones; where no samples are kept, from the minutes; samples
            // for the rest.
            struct Source {
                const char* select;
                std::int64_t untilMs;
            };
            std::vector<Source> sources;
            if (grain >= TenMinutesMs)
                sources.push_back({SelectTenMinutes, tenMinutesToMs});
            sources.push_back({SelectMinutes, grain >= MinuteMs ? minutesToMs : std::min(samplesFromMs, minutesToMs)});
            std::int64_t cursorMs = fromMs;
            for (const Source& source : sources) {
                const std::int64_t untilMs = std::clamp(source.untilMs, cursorMs, toMs);
                auto& rows = m.statement(source.select);
                rows.bind(1, *unit).bind(2, cursorMs).bind(3, untilMs);
                while (rows.step()) {
                    ColumnAccumulator& c = sums[indexOf(rows.int64(0))];
                    c.present += rows.int64(1);
                    c.locked += rows.int64(2);
                    c.lost += rows.int64(3);
                    c.antenna += rows.int64(4);
                    c.satellites.add(rows.int64(5), rows.int64(6), rows.int64(7), rows.int64(8));
                    c.cno.add(rows.int64(9), rows.int64(10), rows.int64(11), rows.int64(12));
                    c.drift.add(rows.int64(13), rows.int64(14), rows.int64(15), rows.int64(16));
                }
                cursorMs = untilMs;
            }
            auto& samples = m.statement("SELECT t, flags, sats, cno, drift FROM sample WHERE unit = ?1 AND t >= ?2 AND t < ?3");
            samples.bind(1, *unit).bind(2, cursorMs).bind(3, toMs);
            while (samples.step()) {
                ColumnAccumulator& c = sums[indexOf(samples.int64(0))];
                const std::int64_t flags = samples.int64(1);
                ++c.present;
                c.locked += (flags & schema::FlagLocked) == schema::FlagLocked;
                c.lost += (flags & schema::FlagSignalOk) == 0;
                c.antenna += (flags & schema::FlagAntennaOk) == 0;
                for (const auto& [column, accumulator] :
                     {std::pair{2, &c.satellites}, std::pair{3, &c.cno}, std::pair{4, &c.drift}}) {
                    if (!samples.isNull(column)) {
                        const std::int64_t v = samples.int64(column);
                        accumulator->add(1, v, v, v);
                    }
                }
            }
        }
    } catch (const sql::SqlError&) {
        // What was read stays; the rest shows as absent.
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Column& column = columns[i];
        const ColumnAccumulator& c = sums[i];
        column.startMs = edges[i];
        column.endMs = edges[i + 1];
        const std::int64_t seconds = (column.endMs - column.startMs + 500) / 1000;
        column.secondsLocked = static_cast<int>(c.locked);
        column.secondsSignalLost = static_cast<int>(c.lost);
        column.secondsAntennaFault = static_cast<int>(c.antenna);
        column.secondsAbsent = static_cast<int>(std::max<std::int64_t>(seconds - c.present, 0));
        column.satellites = c.satellites.value(1);
        column.cno = c.cno.value(schema::CnoScale);
        column.drift = c.drift.value(schema::DriftScale);
    }
    return columns;
}

Summary Store::summary(const std::u16string& serial, std::int64_t fromMs, std::int64_t toMs) const
{
    Summary s;
    s.fromMs = fromMs;
    s.toMs = toMs;
    const Column whole = columns(serial, fromMs, toMs, 1).front();
    const std::int64_t seconds = (toMs - fromMs + 500) / 1000;
    s.secondsRecorded = std::max<std::int64_t>(seconds - whole.secondsAbsent, 0);
    if (s.secondsRecorded > 0)
        s.lockedPercent = 100.0 * whole.secondsLocked / static_cast<double>(s.secondsRecorded);
    for (const Event& e : events(serial, fromMs, toMs)) {
        if (e.kind == EventKind::SignalLost) {
            s.losses += e.count;
            s.lastLossUtcMs = std::max(s.lastLossUtcMs.value_or(e.lastMs), e.lastMs);
        } else if (e.kind == EventKind::SignalRegained) {
            s.longestLossMs = std::max(s.longestLossMs, e.longestMs);
        }
    }
    return s;
}

void Store::forEachSample(const std::u16string& serial, std::int64_t fromMs, std::int64_t toMs,
                          const std::function<bool(const Sample&)>& callback) const
{
    Impl& m = *impl_;
    if (!m.readable())
        return;
    try {
        const auto unit = m.unitId(serial, false);
        if (!unit)
            return;
        auto& select = m.statement(schema::SelectSamples(m.version));
        select.bind(1, *unit).bind(2, fromMs).bind(3, toMs);
        while (select.step())
            if (!callback(schema::SampleFromRow(select, 0))) {
                select.reset();
                return;
            }
    } catch (const sql::SqlError&) {
    }
}

}  // namespace history
