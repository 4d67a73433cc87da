// The GNSS receiver end of a simulated unit: what it is told through command 8, and the bytes of its
// output stream as time goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

class StreamSource {
public:
    virtual ~StreamSource() = default;
    // A UBX message the unit passes on from command 8: class, id, length (LE) and payload, without the
    // sync characters and the checksum.
    virtual void receiveUbx(const std::uint8_t* message, std::size_t length) = 0;
    // Appends every stream byte the receiver has produced up to nowMs (milliseconds of the unit's clock,
    // counted from when it was attached).
    virtual void produce(std::uint64_t nowMs, std::vector<std::uint8_t>& out) = 0;
};

}  // namespace sim
