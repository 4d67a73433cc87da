// The demo with a recorded story, on the simulated bus's clock: the window keeps the story's unit open
// while another unit comes and goes, its replugs leave the story's events alone, and its live values
// go on from the story (the same place, a drift and C/N0 in the recorded range, the frequency of the
// story's last setting).
#include <gtest/gtest.h>

#include <algorithm>

#include "app/main_window.h"
#include "app/window_history.h"
#include "sim/simulated_platform.h"
#include "tools/demo/demo_scene.h"

namespace {

constexpr std::int64_t StoryEndMs = 1798196700000;  // 2026-12-25 11:05:00 UTC, the bus's 0

struct Range {
    double low = 1e300, high = -1e300;
    void add(double value)
    {
        low = std::min(low, value);
        high = std::max(high, value);
    }
};

TEST(DemoScene, TheStorysUnitStaysOpenOverTheReplugsAndGoesOnFromItsStory)
{
    sim::SimulatedPlatform bus;
    demo::DemoScene scene(bus, false, true);
    ASSERT_EQ(scene.repluggedSerial(), U"TVX104A");
    app::MainWindow form{bus};
    const auto nowMs = [&bus] { return StoryEndMs + static_cast<std::int64_t>(bus.nowMs()); };
    app::WindowHistory history(form, ":memory:", "", nowMs);
    demo::RecordStory(history.store(), demo::StorySerial, scene.story(1, StoryEndMs));

    form.raiseLoad();
    int replugs = 0;
    for (int ms = 0; ms < 70000; ms += 10) {  // a minute and more: three replugs
        bus.advance(10);
        if (scene.replug(ms))
            ++replugs;
        form.Timer.expire();
        ASSERT_TRUE(form.unit.isOpen()) << ms;
        ASSERT_EQ(form.unit.serial(), demo::StorySerial) << ms;
    }
    EXPECT_EQ(replugs, 6) << "unplugged and back every 20 s";
    form.userClose();  // the window's recorder commits what it holds

    const history::Store& store = history.store();
    const auto live = store.events(demo::StorySerial, StoryEndMs + 1, nowMs());
    ASSERT_TRUE(live);
    for (const history::Event& event : *live)
        EXPECT_NE(event.kind, history::EventKind::UnitGone) << "the story's unit is never unplugged live";

    Range storyDrift, storyCno, liveDrift, liveCno;
    std::optional<double> storyLatitude, liveLatitude, liveFrequency;
    store.forEachSample(demo::StorySerial, 0, nowMs() + 1, [&](const history::Sample& sample) {
        const bool live = sample.utcMs >= StoryEndMs;
        if (sample.driftNsPerS)
            (live ? liveDrift : storyDrift).add(*sample.driftNsPerS);
        if (sample.cnoDbHz)
            (live ? liveCno : storyCno).add(*sample.cnoDbHz);
        if (sample.latitudeDeg)
            (live ? liveLatitude : storyLatitude) = sample.latitudeDeg;
        if (live && sample.frequencyHz)
            liveFrequency = sample.frequencyHz;
        return true;
    });
    ASSERT_TRUE(liveLatitude && storyLatitude && liveFrequency);
    EXPECT_NEAR(*liveLatitude, *storyLatitude, 1e-4) << "the same place";
    EXPECT_GE(liveDrift.low, storyDrift.low);
    EXPECT_LE(liveDrift.high, storyDrift.high);
    EXPECT_GE(liveCno.low, storyCno.low - 1) << "C/N0 in the recorded range";
    EXPECT_LE(liveCno.high, storyCno.high + 1);
    const std::vector<history::Event> settings = store.events(demo::StorySerial, 0, StoryEndMs).value();
    const auto lastSetting = std::find_if(settings.rbegin(), settings.rend(), [](const history::Event& event) {
        return event.kind == history::EventKind::SettingChanged;
    });
    ASSERT_NE(lastSetting, settings.rend());
    EXPECT_EQ(lastSetting->detail.substr(lastSetting->detail.rfind(' ') + 1),
              std::to_string(static_cast<long long>(*liveFrequency)))
        << "the frequency the story's last setting left";
}

}  // namespace
