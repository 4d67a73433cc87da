// The report lengths of a HID device, taken from its report descriptor the way the Windows HID parser
// counts them, so the layers above see the same HIDP_CAPS on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform {

// The kernel accepts no longer descriptor.
inline constexpr std::size_t MaxReportDescriptorSize = 4096;

// Each length counts the leading report-ID byte (0 on a device that numbers no reports): 1 + the longest
// report of its kind in whole bytes, or 0 when the device has no report of that kind.
struct ReportLengths {
    std::uint16_t input = 0;
    std::uint16_t output = 0;
    std::uint16_t feature = 0;
    bool numbered = false;  // the descriptor declares Report IDs

    friend bool operator==(const ReportLengths&, const ReportLengths&) = default;
};

// Nothing for a descriptor that cannot be trusted: an item running past the end, more than
// MaxReportDescriptorSize bytes, a Pop without a Push, Report ID 0, or a report too long for the
// 16-bit lengths.
std::optional<ReportLengths> ParseReportDescriptor(std::span<const std::uint8_t> descriptor);

}  // namespace platform
