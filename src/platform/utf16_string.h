// Strings handed over as Windows does it: UTF-16LE code units written into the caller's buffer, at most
// the byte length asked, NUL-terminated when the terminator fits.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Characters above U+FFFF become surrogate pairs; a pair that does not fit whole is not started.
// Returns the number of bytes written.
std::uint32_t WriteUtf16String(std::u32string_view text, void* buffer, std::uint32_t lengthBytes);

}  // namespace platform
