// The monitor's way into the history layer: one store, and a recording per open unit whose events come
// back through a callback, over history::Store and history::Recorder (recording_history.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/history_values.h"
#include "protocol/configuration_report.h"
#include "unit/navigation.h"

namespace monitor {

using Clock = std::function<std::int64_t()>;  // host UTC in ms

struct RecordingHealth {
    bool ok = false;
    std::string state;   // "ok", "standby", "paused", "off"
    std::string reason;  // empty when ok
};

// An event as the recorder stored it (a folded one again, with its new count).
struct UnitEvent {
    std::string serial;  // whole, UTF-8
    std::string kind;    // "unit-opened", "signal-lost", ...
    std::int64_t utcMs = 0;
    std::int64_t durationMs = 0;  // regained / cleared: how long the state lasted
    int count = 1;
    std::string detail;
};

class UnitRecording {
public:
    virtual ~UnitRecording() = default;
    virtual void opened(const std::string& detail) = 0;
    virtual void statusFlags(std::uint8_t flags) = 0;
    virtual void solution(const unit::NavigationSolution& solution) = 0;
    virtual void configuration(const protocol::Configuration& configuration) = 0;
    virtual void gone(const std::string& why) = 0;
    virtual void tick() = 0;  // at least once a second
    virtual RecordingHealth health() const = 0;
};

// One kept second, as the history API hands it out.
struct HistorySample {
    std::int64_t utcMs = 0;
    bool locked = false;
    bool antennaOk = false;
    bool signalOk = false;
    bool fixValid = false;
    std::optional<int> satellitesUsed;
    std::optional<double> cnoDbHz;
    std::optional<double> driftNsPerS;
    std::optional<bool> outputOn;
    std::optional<double> frequencyHz;
};

class RecordingStore {
public:
    virtual ~RecordingStore() = default;
    virtual std::unique_ptr<UnitRecording> record(const std::u16string& serial,
                                                  std::function<void(const UnitEvent&)> onEvent) = 0;
    virtual RecordingHealth health() const = 0;
    // A store moved aside, recording paused, a newer schema: each notice once; empty when none.
    virtual std::string takeNotice() = 0;
};

// What the HTTP side reads, on a connection of its own (the store may be written meanwhile).
class HistoryReader {
public:
    virtual ~HistoryReader() = default;
    // Samples of [fromMs, toMs) in time order, at most `limit`; false when the store cannot be read.
    virtual bool samples(const std::string& serial, std::int64_t fromMs, std::int64_t toMs, std::size_t limit,
                         std::vector<HistorySample>& out) = 0;
    virtual bool events(const std::string& serial, std::int64_t fromMs, std::int64_t toMs,
                        std::vector<UnitEvent>& out) = 0;
    // Exactly `count` columns spanning [fromMs, toMs), as the store lays them out (none for a unit it
    // does not keep); false when the store cannot be read.
    virtual bool columns(const std::string& serial, std::int64_t fromMs, std::int64_t toMs, int count,
                         std::vector<history::Column>& out) = 0;
};

// The build's store at `path`, recording with face "monitor"; nothing written before record().
std::unique_ptr<RecordingStore> OpenRecordingStore(const std::string& path, Clock clock);
std::unique_ptr<HistoryReader> OpenHistoryReader(const std::string& path);
// Whether this build records at all, and where the system's store is (empty where it does not).
bool BuildRecords();
std::string SystemStorePath();

}  // namespace monitor
