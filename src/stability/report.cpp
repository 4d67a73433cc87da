/*
 * Turns an analysis into JSON, CSV or an aligned table, walking the rows once in stored order and
 * building the text in memory. The JSON and CSV writers send their doubles through one shortest
 * round-trip formatter, so no digits are lost, while the table rounds to fit its columns. All
 * three treat the two bounds as a pair, shown only when both are present. The JSON string escaper
 * stands apart: it steps through its input one validated UTF-8 sequence at a time.
 */
#include "stability/report.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace stability {

std::string_view NoiseName(int alpha)
{
    switch (alpha) {
    case 2:
        return "white PM";
    case 1:
        return "flicker PM";
    case 0:
        return "white FM";
    case -1:
        return "flicker FM";
    // Takes in -2 and also every value outside -1 .. 2.
    default:
        return "random-walk FM";
    }
}

std::string Number(double value)
{
    // The longest shortest-form double has 24 characters (-2.2250738585072014e-308), so the
    // conversion cannot run out of room. to_chars writes no terminating zero, hence the end taken
    // from result.ptr.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

namespace {

// The length of the valid UTF-8 sequence at text[i], or 0.
std::size_t Utf8Length(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // The lead byte's top bits give the length; a continuation byte (0x80 .. 0xBF) or 0xF8 and
    // above gives 0.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    // The mask keeps the lead's payload bits: for C3 A9, 0xC3 & 0x1F = 3, and the loop makes 3 <<
    // 6 | 0x29 = 0xE9.
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(i + k) & 0x3F);
    }
    // The smallest code point that needs each length, which rejects overlong forms: C0 80 decodes
    // to 0, below 0x80.
    constexpr std::uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < Least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8Length(text, i);
        if (length == 0) {  // not UTF-8: the replacement character
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so decoding resumes at the next one; a sequence cut short
            // after two bytes gives two replacement characters.
            ++i;
            continue;
        }
        if (length > 1) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        const char c = text[i++];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Json(const Analysis& analysis, std::string_view members)
{
    std::string out = "{\"statistic\":\"" + std::string(Name(analysis.statistic)) + "\",\"tau0\":" +
                      Number(analysis.tau0) + ",\"points\":" + std::to_string(analysis.points) + ",";
    // The comma is added here, so `members` must come without a trailing one.
    if (!members.empty()) {
        out += members;
        out += ',';
    }
    out += "\"rows\":[";
    for (std::size_t i = 0; i < analysis.rows.size(); ++i) {
        const Row& r = analysis.rows[i];
        if (i > 0)
            out += ',';
        out += "{\"tau\":" + Number(r.tau) + ",\"m\":" + std::to_string(r.m) + ",\"n\":" + std::to_string(r.n) +
               ",\"value\":" + Number(r.value);
        if (r.lower && r.upper)
            out += ",\"lower\":" + Number(*r.lower) + ",\"upper\":" + Number(*r.upper);
        if (r.alpha)
            out += ",\"alpha\":" + std::to_string(*r.alpha);
        out += '}';
    }
    return out + "]}";
}

std::string Csv(const Analysis& analysis)
{
    std::string out = "tau,m,n,value,lower,upper,alpha\n";
    for (const Row& r : analysis.rows) {
        out += Number(r.tau) + ',' + std::to_string(r.m) + ',' + std::to_string(r.n) + ',' + Number(r.value) + ',';
        // Either branch writes exactly one comma, so each line has seven fields whether or not
        // there are bounds.
        if (r.lower && r.upper)
            out += Number(*r.lower) + ',' + Number(*r.upper);
        else
            out += ',';
        out += ',';
        if (r.alpha)
            out += std::to_string(*r.alpha);
        out += '\n';
    }
    return out;
}

std::string Table(const Analysis& analysis)
{
    char line[160];
    std::snprintf(line, sizeof line, "%12s %9s %10s  %-11s %-11s %-11s %s\n", "tau (s)", "m", "terms",
                  "value", "lower", "upper", "noise");
    std::string out = line;
    for (const Row& r : analysis.rows) {
        // Start empty so that a row without bounds still fills its columns with blanks.
        char lower[16] = "", upper[16] = "";
        if (r.lower && r.upper) {
            std::snprintf(lower, sizeof lower, "%.3e", *r.lower);
            std::snprintf(upper, sizeof upper, "%.3e", *r.upper);
        }
        std::snprintf(line, sizeof line, "%12g %9lld %10lld  %-11.4e %-11s %-11s %s\n", r.tau,
                      static_cast<long long>(r.m), static_cast<long long>(r.n), r.value, lower, upper,
                      r.alpha ? std::string(NoiseName(*r.alpha)).c_str() : "");
        out += line;
    }
    return out;
}

}  // namespace stability
