// ReadFile's side of the input reports: hidraw hands over one report per read and leaves out the
// report-ID byte when the device numbers no reports; Windows hands over every queued report at once,
// each exactly InputReportByteLength bytes long and led by its report-ID byte.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/linux/hid_backend.h"

namespace platform {

// How long a read waits for the first report: a unit sends one every few milliseconds, and the window's
// thread must not hang on one that has stopped.
inline constexpr int FirstReportWaitMs = 50;

struct InputReportFraming {
    std::uint16_t reportLength = 0;  // InputReportByteLength, report-ID byte included; at least 2
    bool numbered = false;           // hidraw keeps the report-ID byte
};

// Waits up to FirstReportWaitMs for the first report, then takes those already queued while another
// whole report fits into `capacity` bytes. Short reports are padded with zeros. Returns the bytes
// written (0 when no report came), or nothing when the device is gone before any report was taken.
std::optional<std::uint32_t> ReadInputReports(HidDevice& device, InputReportFraming framing, std::uint8_t* buffer,
                                              std::uint32_t capacity);

}  // namespace platform
