/*
 * Writes metric families in the Prometheus text format. WriteFamily prints the header lines once,
 * then one line per sample, with label values passed through LabelValue and numbers through
 * Number. Metric names, label names and help text go out as given, so the caller must supply them
 * in valid form.
 */
#include "exposition/exposition.h"

#include <cmath>

#include "text/number_text.h"

namespace exposition {

std::string LabelValue(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // The backslash goes in first and the character itself follows below: a"b becomes a\"b.
        if (c == '\\' || c == '"')
            escaped += '\\';
        // A raw line feed would end the sample's line early.
        if (c == '\n') {
            escaped += "\\n";
            continue;
        }
        escaped += c;
    }
    return escaped;
}

std::string Number(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    return text::FormatShortest(value, '.');
}

void WriteFamily(std::ostream& out, const std::string& name, Type type, const std::string& help,
                 const std::vector<Sample>& samples)
{
    if (samples.empty())
        return;
    out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' '
        << (type == Type::Counter ? "counter" : "gauge") << '\n';
    for (const Sample& sample : samples) {
        out << name;
        if (!sample.labels.empty()) {
            out << '{';
            const char* separator = "";
            for (const auto& [label, value] : sample.labels) {
                out << separator << label << "=\"" << LabelValue(value) << '"';
                separator = ",";
            }
            out << '}';
        }
        out << ' ' << Number(sample.value) << '\n';
    }
}

}  // namespace exposition
