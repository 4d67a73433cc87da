// A unit at full speed: an input report every millisecond for a simulated minute, each one full of
// stream, a second's navigation messages among filler frames. The ticks, 10 ms apart, take every report
// (none dropped from the driver's ring, none left behind), and the window shows the last second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/lifecycle.h"
#include "app/main_window.h"
#include "gnss/nav_records.h"
#include "sim/simulated_platform.h"
#include "sim/simulated_receiver.h"

namespace {

constexpr std::uint64_t StreamBytesPerMs = 62;  // a 65-byte report less its ID, status and flag bytes
constexpr int Seconds = 60;
constexpr int SatellitesUsed = 10;

void putLe(std::vector<std::uint8_t>& payload, std::size_t offset, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        payload[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint8_t cnoOf(int second, int satellite) { return static_cast<std::uint8_t>(20 + (second + satellite) % 25); }

// Each second: NAV-PVT with that second's time, NAV-SAT with its satellites, then MON frames to fill the
// second's share of the stream; the bytes come out at an even pace.
class FullSpeedReceiver : public sim::StreamSource {
public:
    void receiveUbx(const std::uint8_t*, std::size_t) override {}
    void produce(std::uint64_t nowMs, std::vector<std::uint8_t>& out) override
    {
        for (; produced_ < nowMs * StreamBytesPerMs; ++produced_) {
            if (next_ == second_.size())
                startSecond();
            out.push_back(second_[next_++]);
        }
    }
    // Frames whose last byte has come out.
    int framesProduced() const
    {
        return static_cast<int>(std::count_if(frameEnds_.begin(), frameEnds_.end(),
                                              [this](std::uint64_t end) { return end <= produced_; }));
    }

private:
    void startSecond()
    {
        const int s = seconds_++;
        std::vector<std::uint8_t> pvt(92, 0);
        putLe(pvt, 4, 2025, 2);
        pvt[6] = 6;
        pvt[7] = 1;
        pvt[8] = static_cast<std::uint8_t>(s / 3600);
        pvt[9] = static_cast<std::uint8_t>(s / 60 % 60);
        pvt[10] = static_cast<std::uint8_t>(s % 60);
        pvt[11] = gnss::NavPvtValidUtc;
        std::vector<std::uint8_t> sat(8 + 12 * SatellitesUsed, 0);
        sat[5] = SatellitesUsed;
        for (int k = 0; k < SatellitesUsed; ++k) {
            const std::size_t block = 8 + 12 * static_cast<std::size_t>(k);
            sat[block + 2] = cnoOf(s, k);
            sat[block + 3] = 30;
            sat[block + 8] = gnss::NavSatSvUsed;
        }
        second_.clear();
        append(sim::UbxFrame(0x01, 0x07, pvt));
        append(sim::UbxFrame(0x01, 0x35, sat));
        const std::size_t budget = 1000 * StreamBytesPerMs;
        while (second_.size() + 8 < budget)
            append(sim::UbxFrame(0x0A, 0x04,
                                 std::vector<std::uint8_t>(std::min<std::size_t>(1000, budget - second_.size() - 8), 0x5A)));
        second_.resize(budget, 0);
        next_ = 0;
    }
    void append(const std::vector<std::uint8_t>& frame)
    {
        second_.insert(second_.end(), frame.begin(), frame.end());
        frameEnds_.push_back(produced_ + second_.size());
    }

    std::vector<std::uint8_t> second_;
    std::size_t next_ = 0;
    std::uint64_t produced_ = 0;
    int seconds_ = 0;
    std::vector<std::uint64_t> frameEnds_;  // offsets in the whole stream
};

TEST(FullSpeedStream, EveryReportOfAMinuteReachesTheWindowAndItShowsTheLastSecond)
{
    sim::SimulatedPlatform bus;
    sim::UnitDescription d = sim::UnitOfThisBuild();
    d.serial = U"FAST-1";
    sim::SimulatedUnit& unit = bus.attach(d);
    unit.reportIntervalMs = 1;
    unit.setReceiver(std::make_unique<FullSpeedReceiver>());
    const auto& receiver = *static_cast<FullSpeedReceiver*>(unit.receiver());

    app::MainWindow form(bus);
    int frames = 0;
    form.UbxMessageHandled = [&](window::frmMain&, const gnss::UbxFrame&, bool) { ++frames; };
    form.raiseLoad();
    ASSERT_TRUE(form.unit.isOpen());
    // Half a second into the next: its time and satellites have come.
    while (bus.nowMs() < Seconds * 1000 + 500) {
        bus.advance(10);
        app::Timer_Timer(form);
    }

    // A report dropped or left behind breaks a frame (its checksum fails) or holds it back.
    EXPECT_GT(frames, Seconds * 60);
    EXPECT_EQ(frames, receiver.framesProduced());
    const int last = static_cast<int>(bus.nowMs() / 1000);
    char utc[32];
    std::snprintf(utc, sizeof utc, " 2025.06.01 %02d:%02d:%02d", last / 3600, last / 60 % 60, last % 60);
    EXPECT_EQ(form.UTC.Caption(), utc);
    EXPECT_EQ(form.state.SatellitesUsed, SatellitesUsed);
    const float chartHeight = form.PicSat.Height();
    for (int k = 0; k < SatellitesUsed; ++k)
        EXPECT_FLOAT_EQ(form.Sat(k).Height(), static_cast<float>(cnoOf(last, k)) * chartHeight / 60) << k;
    EXPECT_EQ(form.Status.Caption(), " GPS signal OK");
}

}  // namespace
