// The samples of a span as CSV, in the history's one sample format (history/sample_format.h): a header,
// then one line a second as kept; and the file name an export proposes.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "history/store.h"

namespace history_window {

// Writes the header and every sample of [fromMs, toMs); the number of samples written.
std::int64_t WriteSamplesCsv(std::ostream& out, const history::Store& store, const std::u16string& serial,
                             std::int64_t fromMs, std::int64_t toMs);

// A file name proposed for an export: the unit's serial number with anything but letters, digits, '-'
// and '_' left out (it is the unit's text), then the span and the extension.
std::string ExportFileName(const std::string& serialText, const std::string& spanText, const std::string& extension);

}  // namespace history_window
