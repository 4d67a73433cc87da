/*
 * Defines the store's tables as a list of upgrade steps, and converts samples to and from the
 * scaled integers and flag bits kept in the rows. Migrate runs the steps a store still lacks, then
 * stamps the new version. SampleFlags and Scaled give the stored form; SelectSamples and
 * SampleFromRow lead back, tied together by column position. Both directions share the same scales
 * and flag bits, so changing one would misread rows already stored.
 */
#include "history/store_schema.h"

#include <cmath>

namespace history::schema {

namespace {

// Each step brings the schema from its index to the next version. Never edit a step once released:
// add one.
constexpr const char* Steps[] = {
    // 0 -> 1
    "CREATE TABLE unit(id INTEGER PRIMARY KEY, serial BLOB NOT NULL UNIQUE);"
    "CREATE TABLE sample(unit INTEGER NOT NULL, t INTEGER NOT NULL, flags INTEGER NOT NULL,"
    " sats INTEGER, cno INTEGER, drift INTEGER, lat INTEGER, lon INTEGER, alt INTEGER, freq INTEGER,"
    " PRIMARY KEY(unit, t)) WITHOUT ROWID;"
    // Counts of seconds and, per value, count, min, sum and max: sums add up exactly over columns.
    "CREATE TABLE minute(unit INTEGER NOT NULL, t INTEGER NOT NULL, present INTEGER NOT NULL,"
    " locked INTEGER NOT NULL, lost INTEGER NOT NULL, antenna INTEGER NOT NULL,"
    " sats_n INTEGER NOT NULL, sats_min INTEGER, sats_sum INTEGER, sats_max INTEGER,"
    " cno_n INTEGER NOT NULL, cno_min INTEGER, cno_sum INTEGER, cno_max INTEGER,"
    " drift_n INTEGER NOT NULL, drift_min INTEGER, drift_sum INTEGER, drift_max INTEGER,"
    " PRIMARY KEY(unit, t)) WITHOUT ROWID;"
    // The same, per ten minutes, from the minutes: wide columns read ten times fewer rows.
    "CREATE TABLE tenminute(unit INTEGER NOT NULL, t INTEGER NOT NULL, present INTEGER NOT NULL,"
    " locked INTEGER NOT NULL, lost INTEGER NOT NULL, antenna INTEGER NOT NULL,"
    " sats_n INTEGER NOT NULL, sats_min INTEGER, sats_sum INTEGER, sats_max INTEGER,"
    " cno_n INTEGER NOT NULL, cno_min INTEGER, cno_sum INTEGER, cno_max INTEGER,"
    " drift_n INTEGER NOT NULL, drift_min INTEGER, drift_sum INTEGER, drift_max INTEGER,"
    " PRIMARY KEY(unit, t)) WITHOUT ROWID;"
    "CREATE TABLE event(id INTEGER PRIMARY KEY, unit INTEGER NOT NULL, t INTEGER NOT NULL,"
    " kind TEXT NOT NULL, duration INTEGER NOT NULL, count INTEGER NOT NULL, longest INTEGER NOT NULL,"
    " last INTEGER NOT NULL, detail TEXT NOT NULL, face TEXT NOT NULL);"
    "CREATE INDEX event_by_time ON event(unit, t);"
    "CREATE INDEX event_by_kind ON event(unit, kind, t);"
    "CREATE TABLE lease(unit INTEGER PRIMARY KEY, owner INTEGER NOT NULL, pid INTEGER NOT NULL,"
    " renewed INTEGER NOT NULL);",
    // 1 -> 2: the receiver's clock bias (ns), beside its drift.
    "ALTER TABLE sample ADD COLUMN bias INTEGER;",
};

// NULL stays nullopt, so a value never measured does not turn into 0. The cast comes before the
// division to keep the fraction: 4215 with a scale of 100 gives 42.15.
std::optional<double> Unscaled(const sql::Statement& row, int column, double scale)
{
    if (row.isNull(column))
        return std::nullopt;
    return static_cast<double>(row.int64(column)) / scale;
}

}  // namespace

// Both texts give ten columns in the order SampleFromRow reads them. The NULL holds the place of
// the bias, so one reader serves both schemas.
const char* SelectSamples(int version)
{
    // A store opened read-only is never migrated: one of schema 1 has no bias column.
    if (version < 2)
        return "SELECT t, flags, sats, cno, drift, lat, lon, alt, freq, NULL FROM sample"
               " WHERE unit = ?1 AND t >= ?2 AND t < ?3 ORDER BY t";
    return "SELECT t, flags, sats, cno, drift, lat, lon, alt, freq, bias FROM sample"
           " WHERE unit = ?1 AND t >= ?2 AND t < ?3 ORDER BY t";
}

void Migrate(sql::Database& db, int version)
{
    // Adding a step without raising CurrentVersion, or the reverse, fails to compile.
    static_assert(std::size(Steps) == CurrentVersion);
    // A store at version 1 runs only Steps[1], and a current one runs none. The version must lie
    // between 0 and CurrentVersion: a negative one would index before the array, and a higher one
    // would be stamped down below.
    for (int step = version; step < CurrentVersion; ++step)
        db.exec(Steps[step]);
    // PRAGMA takes no bound values; the version is ours, not outside input.
    const std::string setVersion = "PRAGMA user_version = " + std::to_string(CurrentVersion);
    // Stamped after the steps; stamped first, a store whose steps broke off would claim columns it
    // does not have.
    db.exec(setVersion.c_str());
}

std::int64_t SampleFlags(const Sample& s)
{
    std::int64_t flags = 0;
    if (s.antennaOk)
        flags |= FlagAntennaOk;
    if (s.signalOk)
        flags |= FlagSignalOk;
    if (s.fixValid)
        flags |= FlagFixValid;
    // FlagOutputKnown tells an output that is off from one not known: off stores this bit without
    // FlagOutputOn. An unset lowPower or fll is stored as a clear bit and reads back as false, and
    // both are dropped when the output is unknown.
    if (s.outputOn) {
        flags |= FlagOutputKnown;
        if (*s.outputOn)
            flags |= FlagOutputOn;
        if (s.lowPower.value_or(false))
            flags |= FlagLowPower;
        if (s.fll.value_or(false))
            flags |= FlagFll;
    }
    return flags;
}

std::optional<std::int64_t> Scaled(const std::optional<double>& value, double scale)
{
    // NaN and infinity are stored as no value, since llround has no defined result for them.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    // Rounded, not cut off: 0.29 times 100 is slightly below 29 in a double and would otherwise
    // become 28. The product must fit 64 bits.
    return static_cast<std::int64_t>(std::llround(*value * scale));
}

// `first` is the position of the time, so a select may put other columns before the sample's ten.
std::optional<Sample> SampleFromRow(const sql::Statement& row, int first)
{
    Sample s;
    s.utcMs = row.int64(first);
    if (!SaneTime(s.utcMs))
        return std::nullopt;
    // A satellite count outside 0 to 255 rejects the whole sample, while NULL passes and leaves it
    // unset.
    if (!row.isNull(first + 2) && (row.int64(first + 2) < 0 || row.int64(first + 2) > 255))
        return std::nullopt;
    const std::int64_t flags = row.int64(first + 1);
    s.antennaOk = flags & FlagAntennaOk;
    s.signalOk = flags & FlagSignalOk;
    s.fixValid = flags & FlagFixValid;
    if (!row.isNull(first + 2))
        s.satellitesUsed = static_cast<int>(row.int64(first + 2));
    s.cnoDbHz = Unscaled(row, first + 3, CnoScale);
    s.driftNsPerS = Unscaled(row, first + 4, DriftScale);
    s.latitudeDeg = Unscaled(row, first + 5, DegreeScale);
    s.longitudeDeg = Unscaled(row, first + 6, DegreeScale);
    s.altitudeM = Unscaled(row, first + 7, AltitudeScale);
    // Without the known bit the output fields stay unset, and so does the frequency, even where
    // the row holds one.
    if (flags & FlagOutputKnown) {
        s.outputOn = (flags & FlagOutputOn) != 0;
        s.lowPower = (flags & FlagLowPower) != 0;
        s.fll = (flags & FlagFll) != 0;
        s.frequencyHz = Unscaled(row, first + 8, FrequencyScale);
    }
    // The bias is kept in whole nanoseconds and needs no scale.
    if (!row.isNull(first + 9))
        s.biasNs = row.int64(first + 9);
    return s;
}

}  // namespace history::schema
