// How long a unit plugged in waits to be listed. The window (Qt, offscreen) runs with no unit on a
// simulated bus in real time; a unit is attached at a random moment a while after the last was taken
// away, and its latency is the time until the tick that lists it, opens it and reads it back has
// returned (the window shows it from then on).
//   /0: the tick on its interval alone, as before the bus offered a waitable (this bus offers none);
//   /1: the tick waiting on the bus's hotplug waitable, as the window does with the Linux platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <random>

#include "app/main_window.h"
#include "sim/simulated_platform.h"
#include "ui/qt/qt_binding.h"

namespace {

using Clock = std::chrono::steady_clock;

class Bus : public sim::SimulatedPlatform {
public:
    explicit Bus(bool offerWaitable) : SimulatedPlatform(ClockMode::RealTime), offerWaitable_(offerWaitable) {}
    std::intptr_t HotplugWaitable() override
    {
        return offerWaitable_ ? SimulatedPlatform::HotplugWaitable() : NoInputWaitable;
    }

private:
    bool offerWaitable_;
};

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "plug_latency_bench";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return application;
}

void PlugInUntilListed(benchmark::State& state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application();
    Bus bus(state.range(0) == 1);
    sim::UnitDescription description = sim::UnitOfThisBuild();
    description.serial = U"PLUG-1";
    sim::SimulatedUnit& unit = bus.attach(description);
    unit.idleReportIntervalMs = 1'000'000'000;
    bus.detach(unit);
    app::MainWindow form(bus);
    ui::qt::Binding binding(form);

    // The end of each tick: the unit listed (and opened), or the window back to no unit at all.
    QEventLoop loop;
    bool wantListed = false;
    const std::function<void()> tick = form.Timer.Tick;
    form.Timer.Tick = [&] {
        tick();
        if (form.state.ListedUnits.empty() != wantListed)
            loop.quit();
    };
    form.raiseLoad();

    std::mt19937 random(15);
    double longest = 0, total = 0;
    Clock::time_point plugged;
    for (auto _ : state) {
        const int phaseMs = 300 + std::uniform_int_distribution<int>(0, 120)(random);
        QTimer::singleShot(phaseMs, [&] {
            plugged = Clock::now();
            bus.reattach(unit);
        });
        wantListed = true;
        loop.exec();
        const double latency = std::chrono::duration<double>(Clock::now() - plugged).count();
        state.SetIterationTime(latency);
        longest = std::max(longest, latency);
        total += latency;

        bus.detach(unit);
        wantListed = false;
        loop.exec();
    }
    state.counters["mean_ms"] = 1000 * total / static_cast<double>(state.iterations());
    state.counters["longest_ms"] = 1000 * longest;
}
BENCHMARK(PlugInUntilListed)->Arg(0)->Arg(1)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
