#include "platform/linux/input_reports.h"

#include <cstring>

namespace platform {

namespace {

// One report into `slot` (reportLength bytes): the result of the read, the slot complete on success.
int ReadOneReport(HidDevice& device, InputReportFraming framing, std::uint8_t* slot, int timeoutMs)
{
    // Without report IDs the Windows report still starts with a 0 byte, which hidraw does not deliver.
    const std::size_t skipped = framing.numbered ? 0 : 1;
    const int got = device.read(slot + skipped, framing.reportLength - skipped, timeoutMs);
    if (got <= 0)
        return got;
    if (!framing.numbered)
        slot[0] = 0;
    const std::size_t filled = skipped + static_cast<std::size_t>(got);
    if (filled < framing.reportLength)
        std::memset(slot + filled, 0, framing.reportLength - filled);
    return got;
}

}  // namespace

std::optional<std::uint32_t> ReadInputReports(HidDevice& device, InputReportFraming framing, std::uint8_t* buffer,
                                              std::uint32_t capacity)
{
    if (framing.reportLength < 2 || capacity < framing.reportLength)
        return std::nullopt;
    const int first = ReadOneReport(device, framing, buffer, FirstReportWaitMs);
    if (first < 0)
        return std::nullopt;
    if (first == 0)
        return 0;
    std::uint32_t taken = framing.reportLength;
    // A failure here leaves the reports already taken to this call; the next read reports it.
    while (capacity - taken >= framing.reportLength && ReadOneReport(device, framing, buffer + taken, 0) > 0)
        taken += framing.reportLength;
    return taken;
}

}  // namespace platform
