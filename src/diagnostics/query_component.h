// Text placed into a URL query as one value: whatever it holds, it can neither add a key nor end the
// query.
#pragma once

#include <string>
#include <string_view>

namespace diagnostics {

// RFC 3986 query component: letters, digits, "-", ".", "_" and "~" stand as they are; every other byte
// becomes "%" and two upper-case hexadecimal digits.
std::string PercentEncode(std::string_view utf8);

// Text of 8-bit code-page characters (one byte each, 0 to 255, read as Latin-1 code points) in UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace diagnostics
