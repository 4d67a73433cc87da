// UTC times (milliseconds since 1970) as text and back: the one spelling every face writes, and the
// time forms a user may type for the start or end of a span.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace text {

// ISO 8601 with milliseconds: "2024-02-29T00:00:01.000Z" (proleptic Gregorian, years 0000 to 9999).
std::string UtcText(std::int64_t utcMs);

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);

// A span back from nowMs ("24h", "7d", "90m", "30s", at most 100000 of a unit) or a UTC date
// ("2026-12-01", "2026-12-01T10:00", "2026-12-01T10:00:00"); nothing for any other text.
std::optional<std::int64_t> ParseTimeForm(const std::string& form, std::int64_t nowMs);

}  // namespace text
