// Numbers to text and back as the user's regional settings write them. Only the decimal separator
// varies; there is never any digit grouping.
#pragma once

#include <optional>
#include <string>

namespace text {

// Nearest integer, ties to even.
double RoundHalfEven(double value);

// Fixed-point text with exactly `decimals` decimals ("0.00" is decimals = 2, "0" is 0), rounded to the
// nearest, ties to even.
std::string FormatFixed(double value, int decimals, char decimalSeparator);

// The plain shortest form with up to 15 significant digits, never an exponent: 10000000, 10000000.5,
// -0.5, 51.25.
std::string FormatShortest(double value, char decimalSeparator);

// A text is numeric when, apart from blanks around it, it is an optional sign, digits with at most one
// decimal separator (the user's, and only that), and an optional exponent (e or E, optional sign,
// digits), and its value is finite. Returns the value, or nothing.
std::optional<double> ParseNumber(const std::string& text, char decimalSeparator);

}  // namespace text
