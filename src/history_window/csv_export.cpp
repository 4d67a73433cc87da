/*
 * Streams a unit's samples to an ostream through one reused line buffer, and builds a proposed
 * file name from filtered text. Write errors stay in the stream's state for the caller to test.
 */
#include "history_window/csv_export.h"

#include "history/sample_format.h"

namespace history_window {

std::int64_t WriteSamplesCsv(std::ostream& out, const history::Store& store, const std::u16string& serial,
                             std::int64_t fromMs, std::int64_t toMs)
{
    out << history::SampleCsvHeader();
    std::int64_t written = 0;
    std::string line;
    store.forEachSample(serial, fromMs, toMs, [&](const history::Sample& sample) {
        line.clear();
        history::AppendSampleCsv(line, sample);
        out << line;
        ++written;
        return static_cast<bool>(out);
    });
    return written;
}

std::string ExportFileName(const std::string& serialText, const std::string& spanText, const std::string& extension)
{
    std::string name = "tempravox-history";
    for (const std::string* part : {&serialText, &spanText}) {
        // A space becomes '-' and other characters outside the set vanish: "24 hours" adds
        // "-24-hours", and a part with nothing left adds no dash.
        std::string kept;
        for (const char c : *part)
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
                kept += c;
            else if (c == ' ')
                kept += '-';
        if (!kept.empty())
            name += '-' + kept;
    }
    return name + '.' + extension;
}

}  // namespace history_window
