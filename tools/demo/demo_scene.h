// The demo's bus: its units attached (sim/demo_units.h), the unit it unplugs now and then, and the story
// recorded of TVX107C with values its live receiver goes on from. The demo (on the real clock) and its
// tests (on a virtual one) share it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/simulated_platform.h"
#include "tools/demo/recorded_story.h"

namespace demo {

inline constexpr const char16_t* StorySerial = u"TVX107C";
inline constexpr std::int64_t UnplugEveryMs = 20000;
inline constexpr std::int64_t UnpluggedForMs = 3000;

class DemoScene {
public:
    // Attaches the demo's units (with `oneUnit` TVX107C alone). With a story, TVX107C is the unit the
    // window keeps open: it is never unplugged, so that its live values go on from the story and no
    // replugs crowd its events; TVX104A is unplugged instead (with one unit, none is).
    DemoScene(sim::SimulatedPlatform& bus, bool oneUnit, bool withStory);

    // The story of `days` days ending at endMs, to go on live from TVX107C's own values.
    RecordedStory story(int days, std::int64_t endMs) const;

    // Unplugs or plugs back the unit that comes and goes, as its schedule has it `elapsedMs` after the
    // start (every UnplugEveryMs, for UnpluggedForMs); what it did, for the log, or nothing.
    std::optional<std::string> replug(std::int64_t elapsedMs);
    // The serial of the unit that comes and goes; empty when none does.
    const std::u32string& repluggedSerial() const { return repluggedSerial_; }
    sim::SimulatedUnit& storyUnit() const { return *storyUnit_; }
    const std::vector<sim::SimulatedUnit*>& units() const { return units_; }

private:
    sim::SimulatedPlatform& bus_;
    std::vector<sim::SimulatedUnit*> units_;
    sim::SimulatedUnit* storyUnit_ = nullptr;
    sim::SimulatedUnit* replugged_ = nullptr;
    std::u32string repluggedSerial_;
    double driftCentre_ = 0;
    std::uint32_t frequencyHz_ = 0;
    bool unplugged_ = false;
};

}  // namespace demo
