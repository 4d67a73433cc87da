// The Prometheus text format: label escaping and one writer per metric family (HELP, TYPE, then its
// samples), so that a family is never split and never printed without a sample.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace exposition {

// A label value: backslash, double quote and line feed escaped.
std::string LabelValue(const std::string& text);

// A number as the format takes it: the plain shortest form, NaN and the infinities by name.
std::string Number(double value);

using Labels = std::vector<std::pair<std::string, std::string>>;  // name, unescaped value

struct Sample {
    Labels labels;
    double value = 0;
};

enum class Type { Gauge, Counter };

// Writes the family when it has at least one sample. A counter's name ends in _total.
void WriteFamily(std::ostream& out, const std::string& name, Type type, const std::string& help,
                 const std::vector<Sample>& samples);

}  // namespace exposition
