// An analysis as text: one JSON object, CSV, or a table a person reads.
#pragma once

#include <string>
#include <string_view>

#include "stability/analysis.h"

namespace stability {

// "white PM", "flicker FM", ... for alpha 2 .. -2.
std::string_view NoiseName(int alpha);

// {"statistic":"oadev","tau0":1,"points":N,"rows":[{"tau":1,"m":1,"n":99998,"value":2.5e-09,
// "lower":2.49e-09,"upper":2.51e-09,"alpha":2}]}, lower, upper and alpha left out where there are none;
// `members` (already JSON: "name":value,...) go in before "rows".
std::string Json(const Analysis& analysis, std::string_view members = {});

// "tau,m,n,value,lower,upper,alpha" and a line a row, empty fields where there is no value.
std::string Csv(const Analysis& analysis);

// Aligned columns with a header line: tau, m, terms, value, bounds, noise.
std::string Table(const Analysis& analysis);

// A JSON string of UTF-8 text (quotes, backslashes and control characters escaped).
std::string JsonString(std::string_view text);

// The shortest text that reads back as the same double ("2.5e-09", "1").
std::string Number(double value);

}  // namespace stability
