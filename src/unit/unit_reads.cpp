/*
 * Small reads on an already open HID handle, which stays open and belongs to the caller.
 */
#include "unit/unit_reads.h"

#include <array>

namespace unit {

std::optional<std::u16string> ReadSerialNumber(platform::Platform& os, platform::HANDLE handle)
{
    // The call may write only the first 100 bytes; the rest of the zeroed buffer stays zero, so
    // zeros follow even a text that fills them.
    constexpr std::size_t SerialBufferSize = 201;
    constexpr std::uint32_t SerialBytesWritable = 100;
    std::array<std::uint8_t, SerialBufferSize> buffer{};
    if (!os.HidD_GetSerialNumberString(handle, buffer.data(), SerialBytesWritable))
        return std::nullopt;
    return UnitString(buffer.data(), buffer.size());
}

bool ReadCapabilities(platform::Platform& os, platform::HANDLE handle, platform::HIDP_CAPS& caps)
{
    platform::PHIDP_PREPARSED_DATA preparsed = 0;
    if (!os.HidD_GetPreparsedData(handle, preparsed))
        return false;
    const bool read = os.HidP_GetCaps(preparsed, caps) == platform::HIDP_STATUS_SUCCESS;
    // Freed whether or not the capabilities were read; caps counts only when true is returned.
    os.HidD_FreePreparsedData(preparsed);
    return read;
}

bool UsableLengths(const platform::HIDP_CAPS& capabilities)
{
    return capabilities.InputReportByteLength > 0 && capabilities.InputReportByteLength <= ReadSize;
}

}  // namespace unit
