// The store's schema as numbered migrations, and how a sample is laid into a row: integers in fixed
// units (C/N0 in 0.1 dB-Hz, drift in 0.001 ns/s, bias in ns, position in 1e-7 degree and mm, frequency in mHz), so
// a row stays small.
#pragma once

#include <cstdint>
#include <optional>

#include "history/history_values.h"
#include "history/sqlite_db.h"

namespace history::schema {

inline constexpr int CurrentVersion = 2;

// Brings a store of `version` (0: new, empty) to CurrentVersion, one numbered step at a time, in the
// caller's transaction.
void Migrate(sql::Database& db, int version);

// Times (and durations) read back are taken only from the start of 1970 to the end of 9999: a row
// beyond is damage, skipped, and no arithmetic on it can overflow.
inline constexpr std::int64_t MaxTimeMs = 253402300799999;
constexpr bool SaneTime(std::int64_t t)
{
    return t >= 0 && t <= MaxTimeMs;
}

// Sample flag bits; the SQL that tests them has them bound, never written out.
inline constexpr std::int64_t FlagAntennaOk = 1;
inline constexpr std::int64_t FlagSignalOk = 2;
inline constexpr std::int64_t FlagFixValid = 4;
inline constexpr std::int64_t FlagLocked = FlagAntennaOk | FlagSignalOk | FlagFixValid;
inline constexpr std::int64_t FlagOutputKnown = 8;
inline constexpr std::int64_t FlagOutputOn = 16;
inline constexpr std::int64_t FlagLowPower = 32;
inline constexpr std::int64_t FlagFll = 64;

inline constexpr double CnoScale = 10;
inline constexpr double DriftScale = 1000;
inline constexpr double DegreeScale = 1e7;
inline constexpr double AltitudeScale = 1000;
inline constexpr double FrequencyScale = 1000;

std::int64_t SampleFlags(const Sample& sample);
std::optional<std::int64_t> Scaled(const std::optional<double>& value, double scale);
// The samples of a unit in [?2, ?3), in time order, from a store of schema `version`, and a row of it
// back into a sample; nullopt for a row out of range.
const char* SelectSamples(int version);
std::optional<Sample> SampleFromRow(const sql::Statement& row, int first);

}  // namespace history::schema
