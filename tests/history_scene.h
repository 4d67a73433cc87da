// The scene the History window's pictures show (tests/qt/history_screenshot and the Win32
// history_window_smoke): the demo with its recorded week (tools/demo/demo_scene.h) on a virtual clock
// ending at a fixed time, the window recording TVX107C on into the same store for a minute of the
// demo running (its units coming and going), so the pictures are the same on every run.
#pragma once

#include <cstdint>
#include <functional>

#include "app/history_link.h"
#include "app/main_window.h"
#include "app/window_history.h"
#include "sim/simulated_platform.h"
#include "tools/demo/demo_scene.h"

namespace history_scene {

inline constexpr std::int64_t StoryEndMs = 1798196700000;  // 2026-12-25 11:05:00 UTC, when the demo starts
inline constexpr int PollMs = 10;
inline constexpr int RunMs = 60000;

struct Scene {
    Scene()
        : demo(bus, false, true),
          history(form, ":memory:", "", clock),
          link(form, history.store(), clock)
    {
        demo::RecordStory(history.store(), demo::StorySerial, demo.story(7, StoryEndMs));
    }

    // A minute of the demo running; `pump` lets the binding draw between ticks.
    void run(const std::function<void()>& pump)
    {
        for (int ms = 0; ms < RunMs; ms += PollMs) {
            bus.advance(PollMs);
            demo.replug(ms);
            form.Timer.expire();
            if (ms % 500 == 0)
                pump();
        }
    }

    sim::SimulatedPlatform bus{sim::SimulatedPlatform::ClockMode::Virtual};
    demo::DemoScene demo;
    app::MainWindow form{bus};
    history::Clock clock = [this] { return StoryEndMs + static_cast<std::int64_t>(bus.nowMs()); };
    app::WindowHistory history;
    app::HistoryLink link;
};

}  // namespace history_scene
