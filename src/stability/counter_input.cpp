/*
 * Reads a counter log line by line, picks one column and ends with phase in seconds. Timestamps
 * are collected separately from plain numbers, because they must stay exact until the differences
 * are taken. The first bad line stops the reading and is returned as an error with its number;
 * conversion to phase happens only after the whole input has been read.
 */
#include "stability/counter_input.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace stability {

namespace {

// The column'th field of the line without its comment; empty for a line with none (blank or comment)
// and nullopt where the line has fewer columns.
std::optional<std::string_view> Field(std::string_view line, int column, bool& blank)
{
    const std::size_t comment = line.find_first_of("#%");
    if (comment != std::string_view::npos)
        line = line.substr(0, comment);
    // Counting '\r' as a separator keeps the line end of CRLF files out of the last field.
    const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; };
    int index = 0;
    std::size_t i = 0;
    blank = true;
    while (i < line.size()) {
        // A run of separators counts as one, so "1,,2" has two columns and no empty one between
        // them.
        while (i < line.size() && separator(line[i]))
            ++i;
        if (i == line.size())
            break;
        std::size_t end = i;
        while (end < line.size() && !separator(line[end]))
            ++end;
        // Any field clears the flag, which lets the caller skip an empty line but report one that
        // is too short.
        blank = false;
        if (++index == column)
            return line.substr(i, end - i);
        i = end;
    }
    return std::nullopt;
}

std::optional<double> Number(std::string_view text)
{
    double value = 0;
    // from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

std::variant<std::vector<double>, InputError> ReadCounterPhase(std::istream& in, const CounterFormat& format)
{
    std::vector<double> values;
    std::vector<Timestamp> stamps;
    std::string line;
    std::size_t number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the reported number matches the line in the log.
        ++number;
        bool blank = true;
        const auto field = Field(line, format.column, blank);
        if (blank)
            continue;
        if (!field)
            return InputError{number, "it has no column " + std::to_string(format.column)};
        if (format.kind == CounterFormat::Kind::Timestamps) {
            const auto stamp = ParseTimestamp(*field);
            if (!stamp)
                return InputError{number, "'" + std::string(*field) + "' is not a timestamp in seconds"};
            stamps.push_back(*stamp);
            continue;
        }
        const auto value = Number(*field);
        if (!value)
            return InputError{number, "'" + std::string(*field) + "' is not a number"};
        if (format.nominalHertz && *value <= 0)
            return InputError{number, "a frequency of " + std::string(*field) + " Hz is not above zero"};
        // With a nominal of 10000000 Hz, a reading of 10000000.5 becomes 5e-8.
        values.push_back(format.nominalHertz ? FractionalFromHertz(*value, *format.nominalHertz) : *value);
    }
    switch (format.kind) {
    case CounterFormat::Kind::Phase:
        return values;
    case CounterFormat::Kind::Frequency:
        return PhaseFromFrequency(values, Seconds(format.tau0));
    case CounterFormat::Kind::Timestamps:
        return PhaseFromTimestamps(stamps, format.tau0);
    }
    return values;
}

}  // namespace stability
