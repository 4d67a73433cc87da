// A request target as the monitor reads it: the path, taken literally, and a query of named values,
// percent-decoded. Everything about it is outside input, so every size is bounded and anything odd
// is a refusal, never a guess.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace monitor {

inline constexpr std::size_t MaxTargetLength = 8192;
inline constexpr std::size_t MaxQueryFields = 8;

struct RequestTarget {
    std::string path;
    std::map<std::string, std::string> query;  // each name once
};

// Nothing for a target that is too long, does not begin with '/', has a fragment, a field without
// '=', a name given twice, too many fields or a broken percent escape.
std::optional<RequestTarget> ParseRequestTarget(std::string_view target);

// For links: every byte but unreserved ones as %XX.
std::string PercentEncode(std::string_view text);

}  // namespace monitor
