// Navigation solutions put together from the simulated receiver's stream, and from epochs that lack a
// message; and the locked rule over the status flags and a solution.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "protocol/input_report.h"
#include "sim/simulated_platform.h"
#include "sim/simulated_receiver.h"
#include "unit/navigation.h"
#include "unit/unit_session.h"

namespace {

TEST(SolutionCollector, PutsEachEpochOfTheReceiverTogether)
{
    sim::SimulatedPlatform bus;
    sim::UnitDescription d = sim::UnitOfThisBuild();
    d.serial = U"NAV";
    sim::SimulatedUnit& unit = bus.attach(d);
    unit.setReceiver(std::make_unique<sim::SimulatedReceiver>(7));
    unit::UnitSession session(bus);
    ASSERT_EQ(session.open(u"NAV"), unit::UnitError::None);
    ASSERT_EQ(session.setNavigationMessageRates(1), unit::UnitError::None);

    std::vector<unit::NavigationSolution> solutions;
    unit::SolutionCollector collector([&](const unit::NavigationSolution& s) { solutions.push_back(s); });
    for (int i = 0; i < 1000 && solutions.size() < 8; ++i) {
        bus.advance(20);
        ASSERT_EQ(session.poll(collector), unit::UnitError::None);
    }

    ASSERT_EQ(solutions.size(), 8u);
    for (const unit::NavigationSolution& s : solutions) {
        EXPECT_TRUE(s.clockDriftNsPerS.has_value());
        EXPECT_TRUE(s.satellites.has_value());
    }
    EXPECT_EQ(solutions[1].iTOW - solutions[0].iTOW, sim::SimulatedReceiver::SolutionIntervalMs);
    // Warming up: no fix, no time; then a 3D fix at the antenna's position.
    EXPECT_EQ(solutions[0].fixType, gnss::NavPvtNoFix);
    EXPECT_FALSE(solutions[0].utcValid);
    EXPECT_EQ(solutions[0].satellitesUsed(), 0);
    const unit::NavigationSolution& fixed = solutions.back();
    EXPECT_EQ(fixed.fixType, gnss::NavPvtFix3D);
    EXPECT_TRUE(fixed.fixOk);
    EXPECT_TRUE(fixed.utcValid);
    EXPECT_EQ(unit::UtcText(fixed).substr(0, 9), "2024-02-2");
    EXPECT_NEAR(fixed.latitudeDeg, sim::SimulatedReceiver::FixLatitude * 1e-7, 1e-9);
    EXPECT_NEAR(fixed.longitudeDeg, sim::SimulatedReceiver::FixLongitude * 1e-7, 1e-9);
    EXPECT_NEAR(fixed.altitudeMslM, sim::SimulatedReceiver::FixHeightMsl * 1e-3, 1e-9);
    EXPECT_GT(fixed.satellitesUsed(), 3);
    EXPECT_GE(fixed.satellitesSeen(), fixed.satellitesUsed());
    EXPECT_GT(fixed.meanCnoDbHz(), 20);
}

TEST(SolutionCollector, UtcIsATimeToTheNanosecondAndTextOnlyForDisplay)
{
    struct Row {
        const char* legend;
        std::uint16_t year;
        std::uint8_t month, day, hour, min, sec;
        std::int32_t nano;
        std::optional<std::int64_t> utcNs;  // nothing: not valid
        const char* text;
    };
    const Row rows[] = {
        {"a leap day", 2024, 2, 29, 0, 0, 1, 250'456'789, 1709164801'250'456'789LL, "2024-02-29T00:00:01.250Z"},
        {"just before the whole second", 2024, 3, 1, 0, 0, 0, -1'000, 1709251199'999'999'000LL,
         "2024-02-29T23:59:59.999Z"},
        {"inside a leap second", 2016, 12, 31, 23, 59, 60, 500'000'000, 1483228799'500'000'000LL,
         "2016-12-31T23:59:60.500Z"},
        {"month 13", 2024, 13, 1, 0, 0, 0, 0, std::nullopt, ""},
        {"day 0", 2024, 1, 0, 0, 0, 0, 0, std::nullopt, ""},
        {"hour 24", 2024, 1, 1, 24, 0, 0, 0, std::nullopt, ""},
        {"second 61", 2024, 1, 1, 0, 0, 61, 0, std::nullopt, ""},
        {"a whole second of nanoseconds", 2024, 1, 1, 0, 0, 0, 1'000'000'000, std::nullopt, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.legend);
        std::optional<unit::NavigationSolution> solution;
        unit::SolutionCollector collector([&](const unit::NavigationSolution& s) { solution = s; });
        gnss::NavPvt pvt;
        pvt.year = row.year;
        pvt.month = row.month;
        pvt.day = row.day;
        pvt.hour = row.hour;
        pvt.min = row.min;
        pvt.sec = row.sec;
        pvt.nano = row.nano;
        pvt.valid = gnss::NavPvtValidUtc;
        collector.pvt(pvt);
        collector.finish();
        ASSERT_TRUE(solution);
        EXPECT_EQ(solution->utcValid, row.utcNs.has_value());
        if (row.utcNs) {
            EXPECT_EQ(solution->utc.time_since_epoch().count(), *row.utcNs);
        }
        EXPECT_EQ(unit::UtcText(*solution), row.text);
        EXPECT_EQ(solution->leapSecond, row.sec == 60);
    }
}

TEST(SolutionCollector, AnEpochWithoutClockOrSatellitesIsHandedOnWhenTheNextBegins)
{
    std::vector<unit::NavigationSolution> solutions;
    unit::SolutionCollector collector([&](const unit::NavigationSolution& s) { solutions.push_back(s); });
    gnss::NavPvt pvt;
    pvt.iTOW = 1000;
    collector.pvt(pvt);
    gnss::NavClock clock;
    clock.iTOW = 1000;
    collector.clock(clock);
    EXPECT_TRUE(solutions.empty());

    pvt.iTOW = 2000;
    collector.pvt(pvt);
    ASSERT_EQ(solutions.size(), 1u);
    EXPECT_EQ(solutions[0].iTOW, 1000u);
    EXPECT_TRUE(solutions[0].clockDriftNsPerS.has_value());
    EXPECT_FALSE(solutions[0].satellites.has_value());
    EXPECT_EQ(solutions[0].meanCnoDbHz(), 0);

    // A clock and satellites of an epoch without NAV-PVT make no solution.
    clock.iTOW = 5000;
    collector.clock(clock);
    gnss::NavSat sat;
    sat.iTOW = 6000;
    collector.sat(sat);
    EXPECT_EQ(solutions.size(), 2u);  // the 2000 epoch, handed on when 5000 began
    EXPECT_EQ(solutions[1].iTOW, 2000u);

    // The end of a stream hands on the epoch waiting for its other messages, once.
    pvt.iTOW = 7000;
    collector.pvt(pvt);
    collector.finish();
    collector.finish();
    ASSERT_EQ(solutions.size(), 3u);
    EXPECT_EQ(solutions[2].iTOW, 7000u);
}

// Locked, as the window's history and the monitor both decide it: the antenna fine, the GPS signal
// there and a fresh fix that gives the time. A fix the receiver flags as OK but of type none or dead
// reckoning alone does not give the time: the monitor used to count it as locked.
TEST(Locked, NeedsTheAntennaTheSignalAndAFixThatGivesTheTime)
{
    constexpr std::uint8_t Fine = protocol::StatusAntennaOk | protocol::StatusGpsSignalOk;
    const auto fix = [](bool fixOk, std::uint8_t fixType) {
        unit::NavigationSolution s;
        s.fixOk = fixOk;
        s.fixType = fixType;
        return s;
    };
    const struct {
        const char* legend;
        std::uint8_t flags;
        std::optional<unit::NavigationSolution> solution;
        bool locked;
    } cases[] = {
        {"3d fix", Fine, fix(true, 3), true},
        {"2d fix", Fine, fix(true, 2), true},
        {"gnss + dead reckoning", Fine, fix(true, 4), true},
        {"time only", Fine, fix(true, 5), true},
        {"dead reckoning alone, flagged ok", Fine, fix(true, 1), false},
        {"no fix, flagged ok", Fine, fix(true, 0), false},
        {"3d fix not flagged ok", Fine, fix(false, 3), false},
        {"no fresh solution", Fine, std::nullopt, false},
        {"no GPS signal", protocol::StatusAntennaOk, fix(true, 3), false},
        {"antenna shorted, the signal bit set", protocol::StatusGpsSignalOk, fix(true, 3), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unit::Locked(c.flags, c.solution ? &*c.solution : nullptr), c.locked) << c.legend;
}

}  // namespace
