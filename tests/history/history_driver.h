// Drives a recorder as a face's poll loop does, a second at a time on a virtual clock: the status
// flags and a navigation solution each second, and counts what a store should then hold.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <cstdlib>
#include <unistd.h>

#include "history/recorder.h"
#include "protocol/input_report.h"

namespace history_test {

// 2026-12-01T00:00:00Z
inline constexpr std::int64_t DayOneMs = 1796083200000LL;
inline constexpr std::int64_t SecondMs = 1000;
inline constexpr std::int64_t MinuteMs = 60 * SecondMs;
inline constexpr std::int64_t HourMs = 60 * MinuteMs;
inline constexpr std::int64_t DayMs = 24 * HourMs;

struct Driver {
    std::int64_t nowMs = DayOneMs;
    bool antennaOk = true;
    bool signalOk = true;
    bool fixOk = true;
    int satellites = 9;

    history::Clock clock()
    {
        return [this] { return nowMs; };
    }

    unit::NavigationSolution solution() const
    {
        unit::NavigationSolution s;
        s.fixOk = fixOk;
        s.fixType = fixOk ? 3 : 0;
        s.latitudeDeg = 47.3769;
        s.longitudeDeg = 8.5417;
        s.altitudeMslM = 408;
        s.clockBiasNs = 250'000 + 42 * ((nowMs - DayOneMs) / SecondMs);
        s.clockDriftNsPerS = 42;
        std::vector<unit::SatelliteValue> sats;
        for (int i = 0; i < satellites; ++i)
            sats.push_back({0, static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(30 + i), 40, true});
        s.satellites = sats;
        return s;
    }

    // One second: what the unit reports 100 ms into it; the sample is taken once the next begins.
    void second(history::Recorder& recorder)
    {
        nowMs = nowMs - nowMs % SecondMs + 100;
        const std::uint8_t flags = static_cast<std::uint8_t>((antennaOk ? protocol::StatusAntennaOk : 0) |
                                                             (signalOk ? protocol::StatusGpsSignalOk : 0));
        recorder.statusFlags(flags);
        recorder.solution(solution());
        ++present;
        locked += antennaOk && signalOk && fixOk;
        nowMs += 900;
        recorder.tick();
    }
    void seconds(history::Recorder& recorder, std::int64_t count)
    {
        for (std::int64_t i = 0; i < count; ++i)
            second(recorder);
    }
    // Runs seconds until the clock reaches `utcMs`.
    void until(history::Recorder& recorder, std::int64_t utcMs)
    {
        while (nowMs < utcMs)
            second(recorder);
    }

    std::int64_t present = 0;  // seconds fed
    std::int64_t locked = 0;
};

// A folder of its own under the test's temporary folder, removed at the end.
struct TempFolder {
    explicit TempFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / ("tempravox-history-" + name + "-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

inline void SetEnvironment(const char* name, const char* value)
{
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

inline void UnsetEnvironment(const char* name)
{
#ifdef _WIN32
    _putenv_s(name, "");  // an empty value removes it
#else
    unsetenv(name);
#endif
}

}  // namespace history_test
