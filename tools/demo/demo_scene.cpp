/*
 * Attaches the simulated units to a bus and keeps pointers to two of them: the one whose values
 * seed the recorded story, and the one that is unplugged on a schedule. The constructor picks both
 * by serial. After that, story() only reads the values saved there, while replug() has to be
 * called repeatedly with the elapsed time.
 */
#include "tools/demo/demo_scene.h"

#include "sim/demo_units.h"
#include "sim/simulated_receiver.h"

namespace demo {

DemoScene::DemoScene(sim::SimulatedPlatform& bus, bool oneUnit, bool withStory) : bus_(bus)
{
    const std::u32string story(StorySerial, StorySerial + std::char_traits<char16_t>::length(StorySerial));
    if (!oneUnit)
        repluggedSerial_ = withStory ? U"TVX104A" : story;
    else if (!withStory)
        repluggedSerial_ = story;
    for (const sim::DemoUnit& demo : sim::DemoUnits(oneUnit)) {
        sim::SimulatedUnit& unit = sim::AttachDemoUnit(bus, demo);
        units_.push_back(&unit);
        if (demo.serial == story) {
            storyUnit_ = &unit;
            frequencyHz_ = demo.frequencyHz;
            driftCentre_ = sim::SimulatedReceiver(demo.seed, demo.sky).driftCentre();
        }
        if (demo.serial == repluggedSerial_)
            replugged_ = &unit;
    }
}

RecordedStory DemoScene::story(int days, std::int64_t endMs) const
{
    RecordedStory story;
    story.days = days;
    story.endMs = endMs;
    story.driftCentreNsPerS = driftCentre_;
    // The live oscillator wanders a few ns/s a second within 40 of its centre; a minute of it stays
    // within 20 or so.
    story.driftWanderNsPerS = 20;
    // At its centre at the story's end, where the live oscillator starts.
    story.driftPhaseRad = -DriftRadiansPerHour * 24.0 * days;
    story.frequencyHz = frequencyHz_;
    return story;
}

std::optional<std::string> DemoScene::replug(std::int64_t elapsedMs)
{
    // Without this guard the modulo below would unplug the unit at time 0. With it, the unit goes
    // at 20000 ms (remainder 0) and returns at 23000 ms (remainder 3000).
    if (replugged_ == nullptr || elapsedMs < UnplugEveryMs)
        return std::nullopt;
    const bool due = elapsedMs % UnplugEveryMs < UnpluggedForMs;
    // Only a change of state acts, so frequent calls detach once per outage.
    if (due == unplugged_)
        return std::nullopt;
    unplugged_ = due;
    const std::string serial(repluggedSerial_.begin(), repluggedSerial_.end());
    if (due) {
        bus_.detach(*replugged_);
        return serial + " unplugged";
    }
    bus_.reattach(*replugged_);
    return serial + " plugged back in";
}

}  // namespace demo
