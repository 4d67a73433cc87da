#include "unit/navigation.h"

#include "protocol/input_report.h"

#include <cstdio>
#include <iterator>

namespace unit {

namespace {

std::string IsoUtc(const gnss::NavPvt& pvt)
{
    // The fraction of the second may be negative just before the whole second; shown from 0.
    const int ms = pvt.nano > 0 ? pvt.nano / 1'000'000 : 0;
    char text[40];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03dZ", unsigned{pvt.year}, unsigned{pvt.month},
                  unsigned{pvt.day}, unsigned{pvt.hour}, unsigned{pvt.min}, unsigned{pvt.sec}, ms);
    return text;
}

}  // namespace

bool Locked(std::uint8_t statusFlags, const NavigationSolution* freshSolution)
{
    return Locked(protocol::AntennaOk(statusFlags), protocol::SignalOk(statusFlags),
                  freshSolution && freshSolution->givesTime());
}

int NavigationSolution::satellitesUsed() const
{
    int used = 0;
    if (satellites)
        for (const SatelliteValue& s : *satellites)
            used += s.used ? 1 : 0;
    return used;
}

int NavigationSolution::satellitesSeen() const
{
    int seen = 0;
    if (satellites)
        for (const SatelliteValue& s : *satellites)
            seen += s.cnoDbHz > 0 ? 1 : 0;
    return seen;
}

double NavigationSolution::meanCnoDbHz() const
{
    int used = 0;
    double sum = 0;
    if (satellites)
        for (const SatelliteValue& s : *satellites)
            if (s.used) {
                ++used;
                sum += s.cnoDbHz;
            }
    return used == 0 ? 0 : sum / used;
}

const char* FixText(std::uint8_t fixType)
{
    switch (fixType) {
    case gnss::NavPvtNoFix:
        return "none";
    case gnss::NavPvtDeadReckoning:
        return "dead reckoning";
    case gnss::NavPvtFix2D:
        return "2d";
    case gnss::NavPvtFix3D:
        return "3d";
    case gnss::NavPvtGnssDeadReckoning:
        return "gnss+dead reckoning";
    case gnss::NavPvtTimeOnly:
        return "time only";
    default:
        return "unknown";
    }
}

const char* SystemName(std::uint8_t gnssId)
{
    static constexpr const char* Names[] = {"GPS", "SBAS", "Galileo", "BeiDou", "IMES", "QZSS", "GLONASS", "NavIC"};
    return gnssId < std::size(Names) ? Names[gnssId] : nullptr;
}

SolutionCollector::SolutionCollector(std::function<void(const NavigationSolution&)> onSolution)
    : onSolution_(std::move(onSolution))
{
}

void SolutionCollector::beginEpoch(std::uint32_t iTOW)
{
    if (current_ && current_->iTOW == iTOW)
        return;
    if (current_ && hasPvt_)
        onSolution_(*current_);
    current_.emplace();
    current_->iTOW = iTOW;
    hasPvt_ = false;
}

void SolutionCollector::finish()
{
    if (current_ && hasPvt_)
        onSolution_(*current_);
    current_.reset();
    hasPvt_ = false;
}

void SolutionCollector::handOnWhenComplete()
{
    if (hasPvt_ && current_->clockDriftNsPerS && current_->satellites) {
        onSolution_(*current_);
        current_.reset();
        hasPvt_ = false;
    }
}

void SolutionCollector::pvt(const gnss::NavPvt& m)
{
    beginEpoch(m.iTOW);
    NavigationSolution& s = *current_;
    s.utcValid = m.utcValid();
    s.utc = s.utcValid ? IsoUtc(m) : std::string();
    s.fixType = m.fixType;
    s.fixOk = m.gnssFixOk();
    s.latitudeDeg = m.lat * 1e-7;
    s.longitudeDeg = m.lon * 1e-7;
    s.altitudeMslM = m.hMSL * 0.001;
    hasPvt_ = true;
    handOnWhenComplete();
}

void SolutionCollector::clock(const gnss::NavClock& m)
{
    beginEpoch(m.iTOW);
    current_->clockBiasNs = m.clkB;
    current_->clockDriftNsPerS = m.clkD;
    handOnWhenComplete();
}

void SolutionCollector::sat(const gnss::NavSat& m)
{
    beginEpoch(m.iTOW);
    std::vector<SatelliteValue> satellites;
    satellites.reserve(m.numSvs);
    for (std::size_t k = 0; k < m.numSvs; ++k) {
        const gnss::NavSatBlock& b = m.blocks[k];
        satellites.push_back({b.gnssId, b.svId, b.cno, b.elev, b.svUsed()});
    }
    current_->satellites = std::move(satellites);
    handOnWhenComplete();
}

}  // namespace unit
