// The input report, unit to host: status flags and a slice of the receiver's stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

// Status flag bits of input report byte 1; the other bits are kept in StatusFlags but not examined.
inline constexpr std::uint8_t StatusGpsSignalOk = 0x01;  // consulted only while the antenna is fine
inline constexpr std::uint8_t StatusAntennaOk = 0x04;    // clear: the antenna is shorted

// The antenna is fine (not shorted).
constexpr bool AntennaOk(std::uint8_t flags) { return (flags & StatusAntennaOk) != 0; }
// The GPS signal is there: its flag counts only while the antenna is fine.
constexpr bool SignalOk(std::uint8_t flags) { return AntennaOk(flags) && (flags & StatusGpsSignalOk) != 0; }

// Input report, unit to host, L = Capabilities.InputReportByteLength bytes, report ID included; one
// read returns whole reports back to back, report i at offset i * L:
//   offset  content
//   0       report ID 0
//   1       status flags (above)
//   2       stream-data flag: 0 none, any other value (never a count): bytes 3..L-1 are stream bytes
//   3..L-1  receiver stream bytes in stream order
// Hands `sink` the stream bytes of the floor(count / L) whole reports in reports[0, count), one at a
// time, straight from the buffer. A trailing partial report is ignored; a length below 3 carries no
// stream and passes nothing.
template <typename ByteSink>
void ForEachStreamByte(const std::uint8_t* reports, std::size_t count, std::size_t reportLength, ByteSink&& sink)
{
    constexpr std::size_t StreamFlagOffset = 2;
    constexpr std::size_t StreamOffset = 3;
    if (reportLength <= StreamFlagOffset)
        return;
    for (std::size_t start = 0; start + reportLength <= count; start += reportLength) {
        if (reports[start + StreamFlagOffset] == 0)
            continue;
        for (std::size_t j = StreamOffset; j < reportLength; ++j)
            sink(reports[start + j]);
    }
}

}  // namespace protocol
