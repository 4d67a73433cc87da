// The configuration report, unit to host, read back into a plain value. Which fields a report carries
// depends on its layout (byte 1) and on the unit's firmware.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/firmware.h"
#include "protocol/frequency_encoding.h"

namespace protocol {

struct Configuration {
    int layout = 0;  // 0: whole hertz only; 1: with a fraction and the options
    bool outputEnabled = false;
    std::int32_t wholeHertz = 0;
    std::uint32_t fraction = 0;  // 2^-32 Hz; layout 1 only
    std::optional<bool> fll;             // layout 1
    std::optional<bool> lowPower;        // layout 1, firmware 1.06 on
    std::optional<std::uint8_t> gnssMask;        // layout 1, firmware 1.07 on: command 7 bits
    std::optional<std::uint8_t> dynamicModel;    // layout 1, firmware 1.07 on: UBX dynamic platform model
    std::optional<std::uint8_t> antennaCurrent;  // layout 1, firmware 1.07 on

    double frequencyHz() const { return DecodeFrequency({static_cast<std::uint32_t>(wholeHertz), fraction}); }
};

// Covers every field of either layout: a shorter report is read into a zeroed buffer this long, so the
// fields it lacks read as 0.
inline constexpr std::size_t MinConfigurationBufferSize = 66;

// Nothing for a layout other than 0 and 1. Bytes beyond `report` read as 0.
std::optional<Configuration> DecodeConfigurationReport(std::span<const std::uint8_t> report, Firmware firmware);

}  // namespace protocol
