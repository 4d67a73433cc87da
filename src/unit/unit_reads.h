// The reads every open of a unit makes, inside the unit core: its serial number and report lengths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "unit/unit_strings.h"

namespace unit {

// Each read asks for this many bytes, so one read takes everything queued since the last.
inline constexpr std::uint32_t ReadSize = 13000;

// Into a zero-filled buffer of 201 bytes of which the call may write 100, so the text never runs past
// 50 code units. Nothing when the unit does not answer.
std::optional<std::u16string> ReadSerialNumber(platform::Platform& os, platform::HANDLE handle);

// The report lengths from the unit's report descriptor; false, leaving `caps` as it was, when the
// descriptor cannot be had.
bool ReadCapabilities(platform::Platform& os, platform::HANDLE handle, platform::HIDP_CAPS& caps);

// The report lengths a session can work with: an input report, and one that fits a read. (A feature
// report too short for a command only means that command is not sent.)
bool UsableLengths(const platform::HIDP_CAPS& capabilities);

}  // namespace unit
