#include "unit/navigation.h"

#include "protocol/input_report.h"

#include <iterator>

#include "text/utc_text.h"

namespace unit {

namespace {

// NAV-PVT's date and time as host time; nothing for fields out of range, which no valid time has.
std::optional<std::chrono::sys_time<std::chrono::nanoseconds>> UtcOf(const gnss::NavPvt& m)
{
    if (m.month < 1 || m.month > 12 || m.day < 1 || m.day > 31 || m.hour > 23 || m.min > 59 || m.sec > 60 ||
        m.nano <= -1'000'000'000 || m.nano >= 1'000'000'000)
        return std::nullopt;
    // The leap second counted as the 59th again, as the host's clock does.
    const std::int64_t seconds = ((text::DaysFromCivil(m.year, m.month, m.day) * 24 + m.hour) * 60 + m.min) * 60 +
                                 (m.sec == 60 ? 59 : m.sec);
    return std::chrono::sys_time<std::chrono::nanoseconds>(std::chrono::seconds(seconds) +
                                                            std::chrono::nanoseconds(m.nano));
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

std::int64_t NavigationSolution::utcMs() const
{
    return std::chrono::floor<std::chrono::milliseconds>(utc).time_since_epoch().count();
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
    // The sum is a double, so used satellites at 40 and 45 give 42.5; the test for 0 keeps an
    // empty epoch from dividing by zero.
    return used == 0 ? 0 : sum / used;
}

std::string UtcText(const NavigationSolution& s)
{
    if (!s.utcValid)
        return {};
    std::string text = text::UtcText(s.utcMs());
    if (s.leapSecond)
        text.replace(17, 2, "60");  // "....T23:59:59.500Z": the seconds' two digits
    return text;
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
    // Indexed by gnssId, so the order matters: 6 gives GLONASS, while 8 and above give a null
    // pointer the caller must check.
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
    // An epoch without its NAV-PVT is dropped here, not handed on.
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
    // clock() sets bias and drift together, so testing the drift covers both.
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
    const auto utc = m.utcValid() ? UtcOf(m) : std::nullopt;
    s.utcValid = utc.has_value();
    s.utc = utc.value_or(std::chrono::sys_time<std::chrono::nanoseconds>{});
    s.leapSecond = s.utcValid && m.sec == 60;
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
    // Set even when the list is empty: a NAV-SAT with no satellites still counts as received and
    // can complete the epoch.
    current_->satellites = std::move(satellites);
    handOnWhenComplete();
}

}  // namespace unit
