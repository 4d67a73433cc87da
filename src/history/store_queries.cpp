// What the faces read from the store: units, events, columns of a span, its summary, its samples.
#include <algorithm>
#include <cmath>
#include <limits>

#include "history/column_grid.h"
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
// The columns stand in the same order as in SelectTenMinutes because RollupShare reads both by
// position: 0 is the time, 1 to 4 the seconds, then groups of four start at 5, 9 and 13.
constexpr const char* SelectMinutes =
    "SELECT t, present, locked, lost, antenna, sats_n, sats_min, sats_sum, sats_max,"
    " cno_n, cno_min, cno_sum, cno_max, drift_n, drift_min, drift_sum, drift_max"
    " FROM minute WHERE unit = ?1 AND t >= ?2 AND t < ?3";

// A value's count, min, sum and max as a rollup (or a sample) gives them, in the store's scaled integers.
struct Aggregate {
    std::int64_t n = 0, min = 0, sum = 0, max = 0;

    // Within what `seconds` seconds of values can give.
    bool sane(std::int64_t seconds) const
    {
        // Without values the other three fields mean nothing and are not looked at.
        if (n == 0)
            return true;
        // A sum of at most 600 values of this size cannot overflow, nor can the columns' sums of them.
        constexpr std::int64_t Largest = std::int64_t{1} << 40;
        // The products come last, once n and the bounds are known to be small: at most 600 times
        // 2^40, about 6.6e14, fits easily. For example, 60 values between 7 and 12 must sum to
        // between 420 and 720.
        return n > 0 && n <= seconds && min <= max && min >= -Largest && max <= Largest && sum >= n * min &&
               sum <= n * max;
    }
};

// Adds values up in the store's scaled integers, turned into a MinMeanMax at the end.
struct Accumulator {
    std::int64_t count = 0;
    // The extremes start at the far ends so that the first value replaces both; a start of 0 would
    // pass for a measured value.
    std::int64_t min = std::numeric_limits<std::int64_t>::max();
    std::int64_t max = std::numeric_limits<std::int64_t>::min();
    std::int64_t sum = 0;

    // False, and nothing added, where the sum would overflow.
    bool add(const Aggregate& a)
    {
        if (a.n == 0)
            return true;
        std::int64_t total = 0;
        // Tested before any field changes, so a refused aggregate leaves count, min and max
        // untouched too.
        if (__builtin_add_overflow(sum, a.sum, &total))
            return false;
        sum = total;
        count += a.n;
        min = std::min(min, a.min);
        max = std::max(max, a.max);
        return true;
    }
    MinMeanMax value(double scale) const
    {
        // Keeps the start values of min and max from getting out, and avoids dividing by zero.
        // With a scale of 10, min 400, sum 1230, max 420 and count 3 come out as 40, 41 and 42.
        if (count == 0)
            return {};
        return {static_cast<double>(min) / scale, static_cast<double>(sum) / static_cast<double>(count) / scale,
                static_cast<double>(max) / scale, static_cast<int>(count)};
    }
};

// One column's seconds and values, from rollup rows or samples.
struct ColumnAccumulator {
    std::int64_t present = 0, locked = 0, lost = 0, antenna = 0;
    Accumulator satellites, cno, drift;
};

// What one rollup row or sample adds to a column.
struct Share {
    std::int64_t present = 0, locked = 0, lost = 0, antenna = 0;
    Aggregate satellites, cno, drift;

    bool sane(std::int64_t seconds) const
    {
        // Each state is counted within the seconds present, so a minute row with 50 present and 55
        // locked is refused whole. The values are held to present as well, since a second gives at
        // most one of each.
        const auto within = [&](std::int64_t v) { return v >= 0 && v <= present; };
        return present >= 0 && present <= seconds && within(locked) && within(lost) && within(antenna) &&
               satellites.sane(present) && cno.sane(present) && drift.sane(present);
    }
};

// False, and nothing added, where the row would overflow a sum.
bool Add(ColumnAccumulator& c, const Share& s)
{
    // Worked out on a copy: if the third sum overflowed after two had been added, the column would
    // otherwise hold values whose seconds were never counted.
    ColumnAccumulator next = c;
    if (!next.satellites.add(s.satellites) || !next.cno.add(s.cno) || !next.drift.add(s.drift))
        return false;
    next.present += s.present;
    next.locked += s.locked;
    next.lost += s.lost;
    next.antenna += s.antenna;
    c = next;
    return true;
}

// `first` is the position of the count; min, sum and max follow it, in the order of Aggregate's
// fields.
Aggregate RollupAggregate(const sql::Statement& row, int first)
{
    return {row.int64(first), row.int64(first + 1), row.int64(first + 2), row.int64(first + 3)};
}

Share RollupShare(const sql::Statement& row)
{
    return {row.int64(1), row.int64(2), row.int64(3), row.int64(4),
            RollupAggregate(row, 5), RollupAggregate(row, 9), RollupAggregate(row, 13)};
}

Share SampleShare(const sql::Statement& row)
{
    const std::int64_t flags = row.int64(1);
    const auto value = [&](int column) {
        // NULL becomes an aggregate of no values, which adds nothing, whereas a stored 0 counts as
        // a value and pulls the mean.
        if (row.isNull(column))
            return Aggregate{};
        const std::int64_t v = row.int64(column);
        return Aggregate{1, v, v, v};
    };
    // A sample stands for one present second. Locked needs every bit of its mask set, while lost
    // and antenna count the seconds in which the OK bit is missing.
    return {1, (flags & schema::FlagLocked) == schema::FlagLocked, (flags & schema::FlagSignalOk) == 0,
            (flags & schema::FlagAntennaOk) == 0, value(2), value(3), value(4)};
}

// The latest rollups and the earliest sample of a unit: how far each source reaches.
struct Reach {
    // These values stay for a source without rows. The clamping in columns() then gives an empty
    // range for such a rollup, and without samples the minutes alone decide how far they are read.
    std::int64_t tenMinutesToMs = std::numeric_limits<std::int64_t>::min();
    std::int64_t minutesToMs = std::numeric_limits<std::int64_t>::min();
    std::int64_t samplesFromMs = std::numeric_limits<std::int64_t>::max();
};

Reach ReachOf(Store::Impl& m, std::int64_t unit)
{
    // Only rows in range count: a damaged row's time would move every edge.
    auto& bounds = m.statement("SELECT (SELECT max(t) FROM tenminute WHERE unit = ?1 AND t BETWEEN 0 AND ?2),"
                               " (SELECT max(t) FROM minute WHERE unit = ?1 AND t BETWEEN 0 AND ?2),"
                               " (SELECT min(t) FROM sample WHERE unit = ?1 AND t BETWEEN 0 AND ?2)");
    bounds.bind(1, unit).bind(2, schema::MaxTimeMs);
    Reach reach;
    // A select made only of subselects gives exactly one row, with NULL where a source has none,
    // so the step's result needs no test.
    bounds.step();
    // A row's time is its start, so the reach lies one row length further: a last ten-minute row
    // at 12:00 reaches to 12:10.
    if (!bounds.isNull(0))
        reach.tenMinutesToMs = bounds.int64(0) + TenMinutesMs;
    if (!bounds.isNull(1))
        reach.minutesToMs = bounds.int64(1) + MinuteMs;
    if (!bounds.isNull(2))
        reach.samplesFromMs = bounds.int64(2);
    // Ends the read now; a statement left on its row would hold it open until its next use.
    bounds.reset();
    return reach;
}

// Adds the rows of a rollup table (or the samples) in [fromMs, toMs) into their columns.
void Accumulate(Store::Impl& m, std::int64_t unit, const char* select, std::int64_t fromMs, std::int64_t toMs,
                std::int64_t rowSeconds, const ColumnGrid& grid, std::vector<ColumnAccumulator>& sums,
                Share (*shareOf)(const sql::Statement&))
{
    // An empty range reads nothing, which is how a source that does not apply is passed over.
    // `shareOf` must fit the column order of `select`.
    auto& rows = m.statement(select);
    rows.bind(1, unit).bind(2, fromMs).bind(3, toMs);
    while (rows.step()) {
        const Share share = shareOf(rows);
        // The order of the tests matters: the time is checked before it picks a column, and the
        // share before it is added. A row that fails is counted and the rest still go in.
        if (!schema::SaneTime(rows.int64(0)) || !share.sane(rowSeconds) || !Add(sums[grid.indexOf(rows.int64(0))], share))
            m.skipped();
    }
}

std::vector<Column> ColumnsOf(const ColumnGrid& grid, const std::vector<ColumnAccumulator>& sums)
{
    std::vector<Column> columns(grid.columns());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Column& column = columns[i];
        const ColumnAccumulator& c = sums[i];
        // There is one more edge than columns, and each column ends where the next begins.
        column.startMs = grid.edges[i];
        column.endMs = grid.edges[i + 1];
        const std::int64_t seconds = SecondsOf(column.startMs, column.endMs);
        const auto clamped = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<int>::max())); };
        column.secondsLocked = clamped(c.locked);
        column.secondsSignalLost = clamped(c.lost);
        column.secondsAntennaFault = clamped(c.antenna);
        // Absent is whatever the rows did not cover: 3500 seconds present in a column of 3600
        // leave 100. Rows that add up to more than the column give 0, not a negative number.
        column.secondsAbsent = clamped(seconds - c.present);
        column.satellites = c.satellites.value(1);
        column.cno = c.cno.value(schema::CnoScale);
        column.drift = c.drift.value(schema::DriftScale);
    }
    return columns;
}

}  // namespace

std::optional<Event> EventFromRow(const sql::Statement& row)
{
    const auto kind = EventKindFromName(row.text(1));
    if (!kind)
        return std::nullopt;  // a kind of a later version
    // The count goes in as 0 and is set only once it is known to fit an int. A stored count of
    // 3000000000 thus drops the row instead of wrapping round.
    Event e{row.int64(0), *kind, row.int64(2), 0, row.int64(4), row.int64(5), row.text(6), row.text(7)};
    const std::int64_t count = row.int64(3);
    if (!schema::SaneTime(e.utcMs) || !schema::SaneTime(e.lastMs) || !schema::SaneTime(e.durationMs) ||
        !schema::SaneTime(e.longestMs) || count < 1 || count > std::numeric_limits<int>::max())
        return std::nullopt;
    e.count = static_cast<int>(count);
    return e;
}

std::int64_t Store::rowsSkipped() const
{
    // A bad row is counted each time a query meets it, so this can exceed the number of such rows
    // in the store.
    return impl_->rowsSkipped;
}

std::optional<std::vector<std::u16string>> Store::units() const
{
    Impl& m = *impl_;
    if (!m.readable())
        return std::nullopt;
    try {
        std::vector<std::u16string> serials;
        // The order is that of the key's bytes, not alphabetical: with little-endian units, U+0100
        // (bytes 00 01) comes before "A" (41 00).
        auto& select = m.statement("SELECT serial FROM unit ORDER BY serial");
        while (select.step())
            serials.push_back(SerialFromKey(select.blob(0)));
        return serials;
    } catch (const sql::SqlError&) {
        return std::nullopt;
    }
}

std::optional<std::vector<Event>> Store::events(const std::u16string& serial, std::int64_t fromMs,
                                                std::int64_t toMs) const
{
    Impl& m = *impl_;
    if (!m.readable())
        return std::nullopt;
    try {
        std::vector<Event> events;
        const auto unit = m.unitId(serial, false);
        // A unit the store does not know has no events, which is an answer; nullopt is kept for a
        // store that cannot be read.
        if (!unit)
            return events;
        // The id settles the order of events with equal times, so repeated reads agree.
        auto& select = m.statement("SELECT t, kind, duration, count, longest, last, detail, face FROM event"
                                    " WHERE unit = ?1 AND t >= ?2 AND t < ?3 ORDER BY t, id");
        select.bind(1, *unit).bind(2, fromMs).bind(3, toMs);
        while (select.step()) {
            if (auto event = EventFromRow(select))
                events.push_back(std::move(*event));
            else if (EventKindFromName(select.text(1)))
                m.skipped();  // out of range; a kind of a later version is only passed over
        }
        return events;
    } catch (const sql::SqlError&) {
        return std::nullopt;
    }
}

std::optional<std::vector<Column>> Store::columns(const std::u16string& serial, std::int64_t fromMs,
                                                  std::int64_t toMs, int columnCount) const
{
    Impl& m = *impl_;
    if (!m.readable())
        return std::nullopt;
    const ColumnGrid grid = GridOf(fromMs, toMs, columnCount);
    // Made before the unit is looked up, so an unknown unit still gets the grid's columns, each
    // wholly absent.
    std::vector<ColumnAccumulator> sums(grid.columns());
    try {
        const auto unit = m.unitId(serial, false);
        if (unit && grid.columns() > 0 && toMs > fromMs) {
            const Reach reach = ReachOf(m, *unit);
            // From the coarsest rollup the columns allow, as far as it was rolled up (counts and
            // min/max are exact), then the minutes, also where no samples are kept; samples for the rest.
            std::int64_t cursorMs = fromMs;
            // std::clamp needs its lower bound not above its upper. That holds because cursorMs
            // starts below toMs and afterwards only takes results of this function.
            const auto upTo = [&](std::int64_t untilMs) { return std::clamp(untilMs, cursorMs, toMs); };
            // A rollup row goes whole into one column, so ten-minute rows serve only a grain of at
            // least ten minutes.
            if (grid.grainMs >= TenMinutesMs) {
                const std::int64_t untilMs = upTo(reach.tenMinutesToMs);
                Accumulate(m, *unit, SelectTenMinutes, cursorMs, untilMs, 600, grid, sums, RollupShare);
                cursorMs = untilMs;
            }
            // On a grain below a minute, minutes only fill the time before the first sample. Take
            // a span from 10:00 to 12:00, minutes rolled up to 11:50 and samples from 11:30: a
            // fine grid reads minutes to 11:30 and samples after that, while a five-minute grain
            // reads minutes to 11:50 and samples for the last ten minutes.
            const std::int64_t minutesUntilMs =
                upTo(grid.grainMs >= MinuteMs ? reach.minutesToMs : std::min(reach.samplesFromMs, reach.minutesToMs));
            Accumulate(m, *unit, SelectMinutes, cursorMs, minutesUntilMs, 60, grid, sums, RollupShare);
            Accumulate(m, *unit, "SELECT t, flags, sats, cno, drift FROM sample WHERE unit = ?1 AND t >= ?2 AND t < ?3",
                       minutesUntilMs, toMs, 1, grid, sums, SampleShare);
        }
    } catch (const sql::SqlError&) {
        // A failure part-way discards the sums, since a half-filled grid would look like time
        // without a recording.
        return std::nullopt;
    }
    return ColumnsOf(grid, sums);
}

std::optional<Summary> Store::summary(const std::u16string& serial, std::int64_t fromMs, std::int64_t toMs) const
{
    const auto whole = columns(serial, fromMs, toMs, 1);
    const auto events = this->events(serial, fromMs, toMs);
    if (!whole || !events)
        return std::nullopt;
    Summary s;
    s.fromMs = fromMs;
    s.toMs = toMs;
    const Column& column = whole->front();
    // Measured between the column's own edges, because secondsAbsent was worked out from them;
    // another length would give a wrong recorded time.
    const std::int64_t seconds = SecondsOf(column.startMs, column.endMs);
    s.secondsRecorded = std::max<std::int64_t>(seconds - column.secondsAbsent, 0);
    // The share is of the recorded time, not of the span: 3000 seconds locked out of 3200 recorded
    // in an hour is 93.75.
    if (s.secondsRecorded > 0)
        s.lockedPercent = 100.0 * column.secondsLocked / static_cast<double>(s.secondsRecorded);
    for (const Event& e : *events) {
        if (e.kind == EventKind::SignalLost) {
            // One row can stand for several losses, so its count is added, in 64 bits and capped
            // at the largest int.
            s.losses = static_cast<int>(std::min<std::int64_t>(std::int64_t{s.losses} + e.count, std::numeric_limits<int>::max()));
            // Rows come sorted by their first time, so the latest loss need not be in the last
            // row; hence the maximum over lastMs.
            s.lastLossUtcMs = std::max(s.lastLossUtcMs.value_or(e.lastMs), e.lastMs);
        } else if (e.kind == EventKind::SignalRegained) {
            // The length of a loss comes from the row for its end, so a loss with no such row in
            // the span adds nothing here.
            s.longestLossMs = std::max(s.longestLossMs, e.longestMs);
        }
    }
    return s;
}

bool Store::forEachSample(const std::u16string& serial, std::int64_t fromMs, std::int64_t toMs,
                          const std::function<bool(const Sample&)>& callback) const
{
    Impl& m = *impl_;
    if (!m.readable())
        return false;
    try {
        const auto unit = m.unitId(serial, false);
        if (!unit)
            return true;
        // statement() finds its entries by pointer, not by content, which works because
        // SelectSamples returns string literals.
        auto& select = m.statement(schema::SelectSamples(m.version));
        select.bind(1, *unit).bind(2, fromMs).bind(3, toMs);
        // The callback must not call forEachSample on the same store: both would share this
        // prepared statement, and the inner call would reset it.
        while (select.step()) {
            const auto sample = schema::SampleFromRow(select, 0);
            if (!sample) {
                m.skipped();
            } else if (!callback(*sample)) {
                // Stopping early is a success too, but the half-read statement must be reset or it
                // would keep the read open.
                select.reset();
                return true;
            }
        }
        return true;
    } catch (const sql::SqlError&) {
        // False can come after some samples were already handed over, so the caller must treat
        // those as incomplete.
        return false;
    }
}

}  // namespace history
