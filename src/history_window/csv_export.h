// The samples of a span as CSV: a header, then one line a second as kept, times in UTC (ISO 8601),
// numbers with a point whatever the user's locale, an empty field for a value the unit did not give.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "history/history_values.h"
#include "history/store.h"

namespace history_window {

inline constexpr const char* CsvHeader =
    "utc,locked,antenna_ok,signal_ok,fix_valid,satellites_used,cno_dbhz,drift_ns_per_s,latitude_deg,"
    "longitude_deg,altitude_m,output_on,frequency_hz,low_power,fll";

std::string CsvLine(const history::Sample& sample);

// Writes the header and every sample of [fromMs, toMs); the number of samples written.
std::int64_t WriteSamplesCsv(std::ostream& out, const history::Store& store, const std::u16string& serial,
                             std::int64_t fromMs, std::int64_t toMs);

// A file name proposed for an export: the unit's serial number with anything but letters, digits, '-'
// and '_' left out (it is the unit's text), then the span and the extension.
std::string ExportFileName(const std::string& serialText, const std::string& spanText, const std::string& extension);

}  // namespace history_window
