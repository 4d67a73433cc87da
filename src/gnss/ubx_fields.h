// Little-endian fields of a UBX payload, by offset. Decoders check the payload length before they read;
// these helpers check again, so that no read ever leaves the payload: a field past its end reads as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace gnss {

using Payload = std::span<const std::uint8_t>;

inline bool FieldFits(Payload payload, std::size_t offset, std::size_t size)
{
    return offset <= payload.size() && size <= payload.size() - offset;
}

inline std::uint8_t U1(Payload payload, std::size_t offset)
{
    return FieldFits(payload, offset, 1) ? payload[offset] : 0;
}

inline std::int8_t I1(Payload payload, std::size_t offset)
{
    return static_cast<std::int8_t>(U1(payload, offset));
}

inline std::uint16_t U2(Payload payload, std::size_t offset)
{
    if (!FieldFits(payload, offset, 2))
        return 0;
    return static_cast<std::uint16_t>(payload[offset] | payload[offset + 1] << 8);
}

inline std::uint32_t U4(Payload payload, std::size_t offset)
{
    if (!FieldFits(payload, offset, 4))
        return 0;
    return static_cast<std::uint32_t>(payload[offset]) | static_cast<std::uint32_t>(payload[offset + 1]) << 8 |
           static_cast<std::uint32_t>(payload[offset + 2]) << 16 | static_cast<std::uint32_t>(payload[offset + 3]) << 24;
}

inline std::int32_t I4(Payload payload, std::size_t offset)
{
    return static_cast<std::int32_t>(U4(payload, offset));
}

}  // namespace gnss
