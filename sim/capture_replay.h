// A recorded receiver stream played back as a receiver would send it: the capture's bytes spread evenly
// over a chosen duration, from the start again when it has run out. What the host sends the receiver
// (CFG-MSG) is ignored: a recording cannot be told to change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/stream_source.h"

namespace sim {

class CaptureReplay : public StreamSource {
public:
    // durationMs: how long one pass over the capture takes (at least 1 ms); loop: start again after it.
    CaptureReplay(std::vector<std::uint8_t> capture, std::uint32_t durationMs, bool loop = true);
    // The capture read from a file; none when it cannot be read.
    static std::unique_ptr<CaptureReplay> fromFile(const std::string& path, std::uint32_t durationMs,
                                                   bool loop = true);

    void receiveUbx(const std::uint8_t* message, std::size_t length) override;
    // The bytes due by nowMs: byte i (from 0) of pass p falls due at (p + (i + 1) / size) * durationMs.
    void produce(std::uint64_t nowMs, std::vector<std::uint8_t>& out) override;

private:
    std::vector<std::uint8_t> capture_;
    std::uint64_t durationMs_;
    bool loop_;
    std::uint64_t sent_ = 0;  // bytes handed out so far, over all passes
};

}  // namespace sim
