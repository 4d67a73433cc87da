// The one format of the history's samples and events outside the program, whichever face writes them
// (the History window's export, tempravoxctl history, the monitor's /api/history): one CSV column set and
// the same names as JSON fields, written a row at a time so that a span of any length streams in
// bounded memory. The columns are documented in README.md; any change to them raises
// SampleFormatVersion and is written down there.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "history/history_values.h"

namespace history {

inline constexpr int SampleFormatVersion = 1;

// A CSV field: quoted, with quotes doubled, when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

// The header line of the samples (line end included). A face that writes the samples of several units
// puts a "serial" column first (`serialColumn`), its field given to each row.
std::string SampleCsvHeader(bool serialColumn = false);
// Appends one sample's line (line end included); `serialField`, a field as CsvField made it, first.
void AppendSampleCsv(std::string& out, const Sample& sample, const std::string* serialField = nullptr);

// The same for events.
std::string EventCsvHeader(bool serialColumn = false);
void AppendEventCsv(std::string& out, const Event& event, const std::string* serialField = nullptr);

// A sample and an event as JSON objects, their fields named as the CSV columns; a value the unit did not
// give is left out.
nlohmann::json SampleJson(const Sample& sample);
nlohmann::json EventJson(const Event& event);

}  // namespace history
