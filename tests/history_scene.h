// The History scene both History pictures show (tests/qt history_screenshot, tests/win32
// history_window_smoke): the main window on the screenshots' unit (TVX107C), a week of the demo's story
// recorded into a store in memory ending at a fixed time, and the History window opened on that week
// as a click on the status line opens it. The caller binds the main window between making the scene
// and starting it.
#pragma once

#include <cstdint>
#include <functional>

#include "app/history_link.h"
#include "app/main_window.h"
#include "history/store.h"
#include "history_window/history_procedures.h"
#include "screenshot_scene.h"
#include "sim/simulated_platform.h"
#include "tools/demo/recorded_story.h"

namespace screenshot {

inline constexpr std::int64_t StoryEndMs = 1798196700000;  // 2026-12-25 11:05:00 UTC

// The unit attached and its week recorded before any window exists.
struct RecordedUnit {
    RecordedUnit()
    {
        AttachUnit(bus);
        demo::RecordStory(store, u"TVX107C", {7, StoryEndMs});
    }
    sim::SimulatedPlatform bus{sim::SimulatedPlatform::ClockMode::Virtual};
    history::Store store{":memory:"};
};

struct HistoryScene : RecordedUnit {
    // Loads and shows the main window and polls it for a second of the virtual clock; `settle` runs
    // the binding's events after each tick.
    void start(const std::function<void()>& settle)
    {
        form.raiseLoad();
        form.Show();
        for (int ms = 0; ms < 1000; ms += PollMs) {
            bus.advance(PollMs);
            form.Timer.expire();
            settle();
        }
    }

    // The status line's click, then the week.
    void openWeek()
    {
        form.Status.userClick();
        link.window().Span.ListIndex(static_cast<int>(history_window::SpanChoice::Week));
    }

    app::MainWindow form{bus};
    app::HistoryLink link{form, store, [] { return StoryEndMs; }};
};

}  // namespace screenshot
