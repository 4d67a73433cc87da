#include "text/number_text.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace text {

double RoundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which is round-to-nearest-even unless changed.
    return std::nearbyint(value);
}

// The conversions below are std::to_chars and std::from_chars: they never follow the C library's locale
// (which the toolkit sets from the environment), only the separator they are given.

namespace {

// Fixed-point text with a point as the separator.
std::string fixedText(double value, int decimals)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

std::string withSeparator(std::string text, char decimalSeparator)
{
    for (char& c : text)
        if (c == '.')
            c = decimalSeparator;
    return text;
}

}  // namespace

std::string FormatFixed(double value, int decimals, char decimalSeparator)
{
    return withSeparator(fixedText(value, decimals), decimalSeparator);
}

std::string FormatShortest(double value, char decimalSeparator)
{
    if (value == 0)
        return "0";
    // Round to 15 significant digits first, then write that value out without an exponent.
    char rounded[64];
    const auto end = std::to_chars(rounded, rounded + sizeof rounded, value, std::chars_format::scientific, 14).ptr;
    double v = 0;
    std::from_chars(rounded, end, v);
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    const int decimals = exponent >= 14 ? 0 : 14 - exponent;
    std::string text = fixedText(v, decimals);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return withSeparator(text, decimalSeparator);
}

std::optional<double> ParseNumber(const std::string& text, char decimalSeparator)
{
    std::size_t i = 0, end = text.size();
    while (i < end && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    std::string plain;  // the same number spelt with a point, for from_chars
    if (i < end && (text[i] == '+' || text[i] == '-'))
        plain += text[i++];
    std::size_t digits = 0;
    while (i < end && std::isdigit(static_cast<unsigned char>(text[i]))) {
        plain += text[i++];
        ++digits;
    }
    if (i < end && text[i] == decimalSeparator) {
        plain += '.';
        ++i;
        while (i < end && std::isdigit(static_cast<unsigned char>(text[i]))) {
            plain += text[i++];
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        std::size_t exponentDigits = 0;
        while (i < end && std::isdigit(static_cast<unsigned char>(text[i]))) {
            plain += text[i++];
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != end)
        return std::nullopt;
    if (plain.front() == '+')
        plain.erase(0, 1);  // from_chars takes a minus sign only
    double value = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size() || !std::isfinite(value))
        return std::nullopt;  // out of range (1e400) or not a number
    return value;
}

}  // namespace text
