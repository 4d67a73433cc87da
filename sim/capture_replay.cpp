/*
 * Plays a recording back against a clock: each call works out from the time alone how many bytes
 * should have gone out by then and appends those not yet sent.
 */
#include "sim/capture_replay.h"

#include <algorithm>
#include <cstdio>

namespace sim {

// A duration of 0 becomes 1, since produce divides by it.
CaptureReplay::CaptureReplay(std::vector<std::uint8_t> capture, std::uint32_t durationMs, bool loop)
    : capture_(std::move(capture)), durationMs_(std::max<std::uint32_t>(durationMs, 1)), loop_(loop)
{
}

std::unique_ptr<CaptureReplay> CaptureReplay::fromFile(const std::string& path, std::uint32_t durationMs, bool loop)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[16384];
    std::size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + count);
    const bool failed = std::ferror(file) != 0;  // a directory opens, but cannot be read
    std::fclose(file);
    if (failed)
        return nullptr;
    return std::make_unique<CaptureReplay>(std::move(bytes), durationMs, loop);
}

void CaptureReplay::receiveUbx(const std::uint8_t*, std::size_t) {}

void CaptureReplay::produce(std::uint64_t nowMs, std::vector<std::uint8_t>& out)
{
    const std::uint64_t size = capture_.size();
    if (size == 0)
        return;
    const std::uint64_t passes = nowMs / durationMs_;
    // Finished passes count in full, the current one by its share, rounded down: 1000 bytes over
    // 400 ms are 2 * 1000 + 200 * 1000 / 400 = 2500 bytes at 1000 ms.
    std::uint64_t due = passes * size + (nowMs % durationMs_) * size / durationMs_;
    if (!loop_)
        due = std::min(due, size);
    // sent_ never goes back, so a repeated or earlier time adds nothing.
    for (; sent_ < due; ++sent_)
        out.push_back(capture_[sent_ % size]);
}

}  // namespace sim
