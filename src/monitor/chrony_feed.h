// The time feed to chronyd: one sample per navigation solution with a valid fix and valid UTC, sent to
// the Unix datagram socket that chronyd's `refclock SOCK PATH` listens on. A sample is a value; the
// feed never touches the clock, and chronyd filters and weighs the samples itself.
#pragma once

#include <sys/time.h>

#include <cstdint>
#include <optional>
#include <string>

#include "monitor/time_feed.h"
#include "unit/navigation.h"

namespace monitor {

// chronyd's SOCK record, in the host's native layout (40 bytes on 64-bit Linux).
struct ChronySockSample {
    timeval tv;     // host time at which the sample was taken
    double offset;  // s, true time minus the host time tv
    int pulse;      // 0: the sample carries whole seconds, not a pulse
    int leap;       // ChronyLeap*
    int pad;        // ignored by chronyd
    int magic;      // ChronySockMagic
};

inline constexpr int ChronySockMagic = 0x534f434b;  // "SOCK"
inline constexpr int ChronyLeapNone = 0;
inline constexpr int ChronyLeapInsert = 1;
inline constexpr int ChronyLeapDelete = 2;

// The sample for a solution whose report arrived at arrivedAt (host real time), or nothing when the
// solution has no valid fix, no valid UTC, or is inside a leap second (23:59:60 has no host time).
// NAV-PVT says nothing about a leap second to come, so leap is always ChronyLeapNone.
std::optional<ChronySockSample> SampleFor(const unit::NavigationSolution& s, const timeval& arrivedAt);

class ChronyFeed {
public:
    explicit ChronyFeed(std::string socketPath);
    ~ChronyFeed();
    ChronyFeed(const ChronyFeed&) = delete;
    ChronyFeed& operator=(const ChronyFeed&) = delete;

    // Sends the solution's sample, if it has one. arrivedAt is the host's real time when the read that
    // carried the epoch's NAV-PVT returned (not when the solution was complete). Never blocks: a sample
    // chronyd cannot take now is dropped, and the socket is opened again on the next one, so a restarted
    // chronyd is found by itself.
    void onSolution(const unit::NavigationSolution& s, const timeval& arrivedAt);

    const TimeFeedCounters& counters() const { return counters_; }
    const std::string& socketPath() const { return path_; }

private:
    bool connectSocket();
    void closeSocket();

    std::string path_;
    int fd_ = -1;
    TimeFeedCounters counters_;
};

}  // namespace monitor
