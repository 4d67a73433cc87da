/*
 * Writes samples and events as CSV rows or JSON objects, with the same field names in both. The
 * CSV functions append to a caller's string: Time() starts the row, and what follows brings its
 * own leading comma. A missing value leaves its CSV column empty but drops its JSON key. Header
 * and row functions must be called with matching serial options, or the columns shift.
 */
#include "history/sample_format.h"

#include <charconv>
#include <optional>

#include "text/utc_text.h"

namespace history {

namespace {

// Every number in fixed decimal notation with as many decimals as the store keeps of it, never an
// exponent, with a point whatever the locale.
constexpr int CnoDecimals = 1;
constexpr int DriftDecimals = 3;
constexpr int DegreeDecimals = 7;
constexpr int AltitudeDecimals = 3;
constexpr int FrequencyDecimals = 3;

// Pads with zeros to the given decimals: 12.5 with 3 becomes "12.500".
void Fixed(std::string& out, double value, int decimals)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    out.append(text, result.ptr);
}

// Unix seconds with their milliseconds: "1796083200.250".
void UnixSeconds(std::string& out, std::int64_t utcMs)
{
    const std::int64_t ms = ((utcMs % 1000) + 1000) % 1000;
    out += std::to_string((utcMs - ms) / 1000);
    out += '.';
    // Digit by digit to keep leading zeros: 7 ms must give ".007", where std::to_string would give
    // ".7".
    out += static_cast<char>('0' + ms / 100);
    out += static_cast<char>('0' + ms / 10 % 10);
    out += static_cast<char>('0' + ms % 10);
}

// The comma is written even when the value is missing, which keeps later columns in place. A call
// that leaves out `decimals` still compiles, but picks the template below and prints with
// std::to_string.
void Field(std::string& out, const std::optional<double>& value, int decimals)
{
    out += ',';
    if (value)
        Fixed(out, *value, decimals);
}

void Field(std::string& out, const std::optional<bool>& value)
{
    out += ',';
    if (value)
        out += *value ? '1' : '0';
}

// Wrapped in an optional so that required and optional flags print alike, as 1 or 0.
void Field(std::string& out, bool value) { Field(out, std::optional<bool>(value)); }

template <typename Integer>
void Field(std::string& out, const std::optional<Integer>& value)
{
    out += ',';
    if (value)
        out += std::to_string(*value);
}

void Time(std::string& out, std::int64_t utcMs, const std::string* serialField)
{
    // The serial is copied as it stands, so the caller must have passed it through CsvField
    // already. Null means a file without that column.
    if (serialField) {
        out += *serialField;
        out += ',';
    }
    out += text::UtcText(utcMs);
    out += ',';
    UnixSeconds(out, utcMs);
}

double UnixSecondsValue(std::int64_t utcMs) { return static_cast<double>(utcMs) / 1000.0; }

}  // namespace

std::string CsvField(const std::string& text)
{
    // Only text with a comma, quote or line break is quoted, and inner quotes are doubled: a"b
    // becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// The names must stay in the order in which AppendSampleCsv writes its fields; nothing checks the
// two against each other.
std::string SampleCsvHeader(bool serialColumn)
{
    return std::string(serialColumn ? "serial," : "") +
           "utc,unix_s,locked,antenna_ok,signal_ok,fix_valid,satellites_used,cno_dbhz,bias_ns,drift_ns_per_s,"
           "latitude_deg,longitude_deg,altitude_m,output_on,frequency_hz,low_power,fll\n";
}

void AppendSampleCsv(std::string& out, const Sample& s, const std::string* serialField)
{
    Time(out, s.utcMs, serialField);
    Field(out, s.locked());
    Field(out, s.antennaOk);
    Field(out, s.signalOk);
    Field(out, s.fixValid);
    Field(out, s.satellitesUsed);
    Field(out, s.cnoDbHz, CnoDecimals);
    Field(out, s.biasNs);
    Field(out, s.driftNsPerS, DriftDecimals);
    Field(out, s.latitudeDeg, DegreeDecimals);
    Field(out, s.longitudeDeg, DegreeDecimals);
    Field(out, s.altitudeM, AltitudeDecimals);
    Field(out, s.outputOn);
    Field(out, s.frequencyHz, FrequencyDecimals);
    Field(out, s.lowPower);
    Field(out, s.fll);
    out += '\n';
}

std::string EventCsvHeader(bool serialColumn)
{
    return std::string(serialColumn ? "serial," : "") + "utc,unix_s,kind,duration_s,count,detail,face\n";
}

void AppendEventCsv(std::string& out, const Event& e, const std::string* serialField)
{
    Time(out, e.utcMs, serialField);
    out += ',';
    out += EventKindName(e.kind);
    out += ',';
    // Three decimals keep the milliseconds whole: 1500 ms becomes "1.500".
    Fixed(out, static_cast<double>(e.durationMs) / 1000.0, 3);
    out += ',';
    out += std::to_string(e.count);
    out += ',';
    // Detail and face are free text and may hold commas or quotes, unlike the numbers before them.
    out += CsvField(e.detail);
    out += ',';
    out += CsvField(e.face);
    out += '\n';
}

nlohmann::json SampleJson(const Sample& s)
{
    // These keys are present in each row; readers must expect the ones added through `put` to be
    // absent when the sample lacks the value.
    nlohmann::json row{{"utc", text::UtcText(s.utcMs)}, {"unix_s", UnixSecondsValue(s.utcMs)},
                       {"locked", s.locked()},          {"antenna_ok", s.antennaOk},
                       {"signal_ok", s.signalOk},       {"fix_valid", s.fixValid}};
    // Numbers go in as they are, without the rounding to fixed decimals that the CSV applies.
    const auto put = [&row](const char* name, const auto& value) {
        if (value)
            row[name] = *value;
    };
    put("satellites_used", s.satellitesUsed);
    put("cno_dbhz", s.cnoDbHz);
    put("bias_ns", s.biasNs);
    put("drift_ns_per_s", s.driftNsPerS);
    put("latitude_deg", s.latitudeDeg);
    put("longitude_deg", s.longitudeDeg);
    put("altitude_m", s.altitudeM);
    put("output_on", s.outputOn);
    put("frequency_hz", s.frequencyHz);
    put("low_power", s.lowPower);
    put("fll", s.fll);
    return row;
}

nlohmann::json EventJson(const Event& e)
{
    // An event has no optional fields, so each key is present, with an empty string for an empty
    // detail. Times are numbers here: 1796083200250 ms gives 1796083200.25.
    return nlohmann::json{{"utc", text::UtcText(e.utcMs)},
                          {"unix_s", UnixSecondsValue(e.utcMs)},
                          {"kind", EventKindName(e.kind)},
                          {"duration_s", static_cast<double>(e.durationMs) / 1000.0},
                          {"count", e.count},
                          {"detail", e.detail},
                          {"face", e.face}};
}

}  // namespace history
