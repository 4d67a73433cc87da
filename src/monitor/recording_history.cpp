// The recording over the history layer: the system store, a Recorder per open unit with face "monitor".
#include <mutex>

#include "history/recorder.h"
#include "history/store.h"
#include "history/store_paths.h"
#include "monitor/recording.h"
#include "unit/unit_strings.h"

namespace monitor {

namespace {

constexpr const char* Face = "monitor";

// ok is true for the state Ok alone; in any other state the name and the reason tell what is the
// matter.
RecordingHealth HealthOf(const history::Health& health)
{
    return {health.state == history::HealthState::Ok, history::HealthStateName(health.state), health.reason};
}

// The serial goes out as UTF-8, the same form in which StoreReader::find() takes it back.
UnitEvent EventOf(const std::u16string& serial, const history::Event& event)
{
    return {unit::Utf8(serial), history::EventKindName(event.kind), event.utcMs, event.durationMs, event.count,
            event.detail};
}

// One unit's recording: each call is handed on to a Recorder of its own, and what the Recorder
// reports comes back converted through the callback given to record().
class HistoryRecording : public UnitRecording {
public:
    HistoryRecording(history::Store& store, const std::u16string& serial, const Clock& clock,
                     std::function<void(const UnitEvent&)> onEvent)
        : recorder_(store, serial, Face, clock)
    {
        // The serial is captured by copy, because the reference passed in need not outlive the
        // constructor. An empty callback is skipped, since calling an empty std::function throws.
        recorder_.onEvent = [serial, onEvent = std::move(onEvent)](const history::Event& event) {
            if (onEvent)
                onEvent(EventOf(serial, event));
        };
    }

    void opened(const std::string& detail) override { recorder_.opened(detail); }
    void statusFlags(std::uint8_t flags) override { recorder_.statusFlags(flags); }
    void solution(const unit::NavigationSolution& solution) override { recorder_.solution(solution); }
    void configuration(const protocol::Configuration& c) override
    {
        // lowPower and fll are optional in the configuration; a missing one is recorded as false.
        recorder_.outputState({c.outputEnabled, c.frequencyHz(), c.lowPower.value_or(false), c.fll.value_or(false)});
    }
    void gone(const std::string& why) override { recorder_.gone(why); }
    void tick() override { recorder_.tick(); }
    RecordingHealth health() const override { return HealthOf(recorder_.health()); }

private:
    history::Recorder recorder_;
};

// Owns the one store that all recordings made by record() write through, and the clock they are
// given.
class HistoryStore : public RecordingStore {
public:
    HistoryStore(const std::string& path, Clock clock) : store_(path), clock_(std::move(clock)) {}

    std::unique_ptr<UnitRecording> record(const std::u16string& serial,
                                          std::function<void(const UnitEvent&)> onEvent) override
    {
        return std::make_unique<HistoryRecording>(store_, serial, clock_, std::move(onEvent));
    }
    RecordingHealth health() const override { return HealthOf(store_.health()); }
    std::string takeNotice() override { return store_.takeNotice(); }

private:
    history::Store store_;
    Clock clock_;
};

// Reads through a read-only store of its own that stays open between calls. Each query holds
// mutex_ from start to end, because find() may replace or drop store_ and two requests must not do
// so at once.
class StoreReader : public HistoryReader {
public:
    explicit StoreReader(std::string path) : path_(std::move(path)) {}

    bool samples(const std::string& serial, std::int64_t fromMs, std::int64_t toMs, std::size_t limit,
                 std::vector<HistorySample>& out) override
    {
        const std::lock_guard lock(mutex_);
        // find() has to come before the test of store_, since it is what opens or drops it. Its
        // empty result has two meanings: with store_ null the store cannot be read and the answer
        // is false; with store_ set the unit is merely not kept, which is a success with no
        // samples.
        const std::optional<std::u16string> unit = find(serial);
        if (!store_)
            return false;
        if (!unit)
            return true;
        return store_->forEachSample(*unit, fromMs, toMs, [&](const history::Sample& s) {
            out.push_back({s.utcMs, s.locked(), s.antennaOk, s.signalOk, s.fixValid, s.satellitesUsed, s.cnoDbHz,
                           s.driftNsPerS, s.outputOn, s.frequencyHz});
            // Asks for more while `out` is shorter than the limit: with a limit of 3, the third
            // sample is appended and then false is returned. Anything the caller left in `out`
            // counts too.
            return out.size() < limit;
        });
    }

    bool events(const std::string& serial, std::int64_t fromMs, std::int64_t toMs,
                std::vector<UnitEvent>& out) override
    {
        const std::lock_guard lock(mutex_);
        const std::optional<std::u16string> unit = find(serial);
        if (!store_)
            return false;
        if (!unit)
            return true;
        const auto events = store_->events(*unit, fromMs, toMs);
        // No value means the read failed; an empty list is a success that adds nothing.
        if (!events)
            return false;
        for (const history::Event& event : *events)
            out.push_back(EventOf(*unit, event));
        return true;
    }

private:
    // The unit of that whole serial among those the store keeps. The store is opened on first use, and
    // again while it cannot be read (the recorder may not have created it yet).
    std::optional<std::u16string> find(const std::string& serial)
    {
        if (!store_ || store_->health().state == history::HealthState::Off)
            store_ = std::make_unique<history::Store>(path_, history::StoreOptions{.readOnly = true});
        // Dropping the store tells the callers that it cannot be read, and makes the next call
        // open it afresh. So a query made before the file exists fails, and a later one can
        // succeed without a restart.
        if (store_->health().state == history::HealthState::Off) {
            store_.reset();
            return std::nullopt;
        }
        // Compared as UTF-8, the form the caller has, but returned in the store's own UTF-16,
        // which its queries take.
        for (const std::u16string& unit : store_->units().value_or(std::vector<std::u16string>{}))
            if (unit::Utf8(unit) == serial)
                return unit;
        return std::nullopt;
    }

    std::mutex mutex_;
    std::string path_;
    std::unique_ptr<history::Store> store_;
};

}  // namespace

std::unique_ptr<RecordingStore> OpenRecordingStore(const std::string& path, Clock clock)
{
    return std::make_unique<HistoryStore>(path, std::move(clock));
}

std::unique_ptr<HistoryReader> OpenHistoryReader(const std::string& path)
{
    return std::make_unique<StoreReader>(path);
}

bool BuildRecords() { return true; }
// The qualifier is needed: without it the function would call itself.
std::string SystemStorePath() { return history::SystemStorePath(); }

}  // namespace monitor
