// Navigation solutions as plain values: NAV-PVT, NAV-CLOCK and NAV-SAT of one epoch put together.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "unit/stream_sink.h"

namespace unit {

struct SatelliteValue {
    std::uint8_t gnssId = 0;
    std::uint8_t svId = 0;
    std::uint8_t cnoDbHz = 0;
    std::int8_t elevationDeg = 0;
    bool used = false;  // in the navigation solution
};

struct NavigationSolution {
    std::uint32_t iTOW = 0;  // ms, the epoch
    // NAV-PVT
    bool utcValid = false;  // date and time valid, fully resolved and in range
    // The epoch's UTC when valid, to the nanosecond, counted as the host counts (no leap seconds): an
    // inserted leap second (23:59:60) reads as 23:59:59 again, with leapSecond set.
    std::chrono::sys_time<std::chrono::nanoseconds> utc{};
    bool leapSecond = false;
    std::uint8_t fixType = 0;
    bool fixOk = false;
    double latitudeDeg = 0;
    double longitudeDeg = 0;
    double altitudeMslM = 0;
    // NAV-CLOCK, when it came with the epoch
    std::optional<std::int32_t> clockBiasNs;
    std::optional<std::int32_t> clockDriftNsPerS;
    // NAV-SAT, when it came with the epoch
    std::optional<std::vector<SatelliteValue>> satellites;

    // The fix gives the time: gnssFixOK with a fix of type 2D, 3D, GNSS + dead reckoning or time only
    // (none and dead reckoning alone do not).
    bool givesTime() const { return fixOk && fixType >= 2 && fixType <= 5; }

    int satellitesUsed() const;
    int satellitesSeen() const;  // heard: C/N0 above 0
    double meanCnoDbHz() const;  // over the satellites used; 0 with none
    std::int64_t utcMs() const;  // utc in whole milliseconds since 1970, for display
};

// Locked: the antenna fine, the GPS signal there and a fix that gives the time. The history keeps the
// three per second; a face that watches a unit live asks it of the last status flags and the last
// solution while that is fresh (nullptr when there is none).
constexpr bool Locked(bool antennaOk, bool signalOk, bool fixGivesTime) { return antennaOk && signalOk && fixGivesTime; }
bool Locked(std::uint8_t statusFlags, const NavigationSolution* freshSolution);

// The solution's UTC as the one UTC spelling ("2024-02-29T00:00:01.000Z"), a leap second as 23:59:60;
// empty when not valid.
std::string UtcText(const NavigationSolution& solution);
// "none", "dead reckoning", "2d", "3d", "gnss+dead reckoning", "time only"; "unknown" otherwise.
const char* FixText(std::uint8_t fixType);
// The satellite system of a NAV-SAT gnssId: "GPS", "SBAS", "Galileo", "BeiDou", "IMES", "QZSS",
// "GLONASS", "NavIC"; nothing for an id without a name.
const char* SystemName(std::uint8_t gnssId);

// Puts the three messages of an epoch together and hands on a solution once its NAV-PVT, NAV-CLOCK
// and NAV-SAT have all come, or when the next epoch begins before they did (a solution always has its
// NAV-PVT). Status flags are kept from the last read.
class SolutionCollector : public StreamSink {
public:
    explicit SolutionCollector(std::function<void(const NavigationSolution&)> onSolution);

    void status(std::uint8_t flags) override { statusFlags_ = flags; }
    void pvt(const gnss::NavPvt& message) override;
    void clock(const gnss::NavClock& message) override;
    void sat(const gnss::NavSat& message) override;

    std::uint8_t statusFlags() const { return statusFlags_; }
    // At the end of a stream: hands on the epoch still waiting for a message, when it has its NAV-PVT.
    void finish();

private:
    void beginEpoch(std::uint32_t iTOW);
    void handOnWhenComplete();

    std::function<void(const NavigationSolution&)> onSolution_;
    std::optional<NavigationSolution> current_;
    bool hasPvt_ = false;
    std::uint8_t statusFlags_ = 0;
};

}  // namespace unit
