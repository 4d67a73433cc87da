#include "history_window/csv_export.h"

#include <algorithm>

#include <charconv>

#include "history_window/history_view.h"

namespace history_window {

namespace {

void Append(std::string& line, const std::optional<double>& value)
{
    line += ',';
    if (!value)
        return;
    char text[32];
    // Shortest text that reads back as the same double, never in the locale's spelling.
    const auto result = std::to_chars(text, text + sizeof text, *value);
    line.append(text, result.ptr);
}

void Append(std::string& line, const std::optional<bool>& value)
{
    line += ',';
    if (value)
        line += *value ? '1' : '0';
}

void Append(std::string& line, bool value) { Append(line, std::optional<bool>(value)); }

// ISO 8601 of the window's own time text ("2026.12.25 11:05:00").
std::string IsoUtc(std::int64_t utcMs)
{
    std::string text = UtcText(utcMs);
    std::replace(text.begin(), text.begin() + std::min<std::size_t>(text.size(), 10), '.', '-');
    if (text.size() > 10)
        text[10] = 'T';
    return text + 'Z';
}

}  // namespace

std::string CsvLine(const history::Sample& sample)
{
    std::string line = IsoUtc(sample.utcMs);
    Append(line, sample.locked());
    Append(line, sample.antennaOk);
    Append(line, sample.signalOk);
    Append(line, sample.fixValid);
    line += ',';
    if (sample.satellitesUsed)
        line += std::to_string(*sample.satellitesUsed);
    Append(line, sample.cnoDbHz);
    Append(line, sample.driftNsPerS);
    Append(line, sample.latitudeDeg);
    Append(line, sample.longitudeDeg);
    Append(line, sample.altitudeM);
    Append(line, sample.outputOn);
    Append(line, sample.frequencyHz);
    Append(line, sample.lowPower);
    Append(line, sample.fll);
    return line;
}

std::int64_t WriteSamplesCsv(std::ostream& out, const history::Store& store, const std::u16string& serial,
                             std::int64_t fromMs, std::int64_t toMs)
{
    out << CsvHeader << '\n';
    std::int64_t written = 0;
    store.forEachSample(serial, fromMs, toMs, [&](const history::Sample& sample) {
        out << CsvLine(sample) << '\n';
        ++written;
        return static_cast<bool>(out);
    });
    return written;
}

std::string ExportFileName(const std::string& serialText, const std::string& spanText, const std::string& extension)
{
    std::string name = "tempravox-history";
    for (const std::string* part : {&serialText, &spanText}) {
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
