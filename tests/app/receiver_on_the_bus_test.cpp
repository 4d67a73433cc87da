// The simulated receiver inside a simulated unit, driven by the window's own start-up and poll ticks:
// the read-back switches its navigation messages on, and the window shows what it sends.
#include <gtest/gtest.h>

#include <memory>

#include "app/lifecycle.h"
#include "app/main_window.h"
#include "sim/simulated_platform.h"
#include "sim/capture_replay.h"
#include "sim/simulated_receiver.h"

namespace {

TEST(ReceiverOnTheBus, WindowShowsTimePositionAndSatellitesAfterTheWarmUp)
{
    sim::SimulatedPlatform bus;
    sim::UnitDescription d = sim::UnitOfThisBuild();
    d.serial = U"RX-1";
    d.manufacturer = U"Tvox";
    d.product = U"KSQ-5528";
    sim::SimulatedUnit& unit = bus.attach(d);
    unit.setReceiver(std::make_unique<sim::SimulatedReceiver>(3));
    auto& receiver = *static_cast<sim::SimulatedReceiver*>(unit.receiver());

    app::MainWindow form(bus);
    form.raiseLoad();
    ASSERT_TRUE(form.unit.isOpen());
    EXPECT_EQ(receiver.rate(0x01, 0x07), 1);
    EXPECT_EQ(receiver.rate(0x01, 0x22), 1);
    EXPECT_EQ(receiver.rate(0x01, 0x35), 1);

    // Ticks 10 ms apart, as while reads succeed.
    const auto runUntil = [&](std::uint64_t ms) {
        while (bus.nowMs() < ms) {
            bus.advance(10);
            app::Timer_Timer(form);
        }
    };
    runUntil(3500);
    EXPECT_EQ(form.UTC.Caption(), " Unknown");
    EXPECT_EQ(form.GPSposition.Caption(), " 0.000000, 0.000000, 0");

    runUntil(8500);
    EXPECT_EQ(form.UTC.Caption(), " 2024.02.28 23:59:58");
    EXPECT_EQ(form.GPSposition.Caption(), " 47.376887, 8.541694, 408");
    EXPECT_TRUE(form.state.PositionValid);
    EXPECT_GE(form.state.SatellitesUsed, 8);
    EXPECT_GT(form.Sat(0).Height(), 0);
    EXPECT_NE(form.state.ClockDrift, 0);

    form.Unload();
    EXPECT_EQ(receiver.rate(0x01, 0x07), 0);
    EXPECT_EQ(receiver.rate(0x01, 0x22), 0);
    EXPECT_EQ(receiver.rate(0x01, 0x35), 0);
}

// A recorded capture played through a unit's input reports reaches the window as the receiver sent it.
TEST(ReceiverOnTheBus, RecordedCaptureReachesTheWindowThroughTheReports)
{
    sim::SimulatedPlatform bus;
    sim::UnitDescription d = sim::UnitOfThisBuild();
    d.serial = U"REC-1";
    sim::SimulatedUnit& unit = bus.attach(d);
    auto replay = sim::CaptureReplay::fromFile(std::string(TEMPRAVOX_UBX_CAPTURE_DIR) + "/gpsd-ublox-neo-m8n.ubx",
                                               1000, false);
    ASSERT_TRUE(replay);
    unit.setReceiver(std::move(replay));

    app::MainWindow form(bus);
    form.raiseLoad();
    ASSERT_TRUE(form.unit.isOpen());
    while (bus.nowMs() < 2000) {
        bus.advance(10);
        app::Timer_Timer(form);
    }
    // The last NAV-PVT and NAV-SAT of the capture.
    EXPECT_EQ(form.UTC.Caption(), " 2017.07.19 08:50:05");
    EXPECT_EQ(form.GPSposition.Caption(), " -34.906235, 138.608118, 27");
    EXPECT_EQ(form.state.SatellitesUsed, 14);
    EXPECT_EQ(form.state.AverageCno, 34);
}

}  // namespace
