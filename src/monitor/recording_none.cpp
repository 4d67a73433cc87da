// A build without the history layer (no SQLite for it): nothing is recorded, and health says why.
#include "monitor/recording.h"

namespace monitor {

namespace {

// One value serves the store and each unit's recording, so their health answers cannot differ.
const RecordingHealth NoHistory{false, "off", "this build keeps no history"};

class NoRecording : public UnitRecording {
public:
    void opened(const std::string&) override {}
    void statusFlags(std::uint8_t) override {}
    void solution(const unit::NavigationSolution&) override {}
    void configuration(const protocol::Configuration&) override {}
    void gone(const std::string&) override {}
    void tick() override {}
    RecordingHealth health() const override { return NoHistory; }
};

class NoStore : public RecordingStore {
public:
    // The serial and the event callback are both dropped, so with this store no UnitEvent is ever
    // raised and the event counts of a UnitWatch stay empty. The caller still gets an object, not
    // null, because UnitWatch calls its recording without testing the pointer.
    std::unique_ptr<UnitRecording> record(const std::u16string&, std::function<void(const UnitEvent&)>) override
    {
        return std::make_unique<NoRecording>();
    }
    RecordingHealth health() const override { return NoHistory; }
    std::string takeNotice() override { return {}; }  // its health says it once
};

class NoReader : public HistoryReader {
public:
    // The output vector is left as the caller passed it; only the false result tells that there is
    // no history to read.
    bool samples(const std::string&, std::int64_t, std::int64_t, std::size_t, std::vector<HistorySample>&) override
    {
        return false;
    }
    bool events(const std::string&, std::int64_t, std::int64_t, std::vector<UnitEvent>&) override { return false; }
};

}  // namespace

// Path and clock are ignored: opening touches no disk and has no failure of its own.
std::unique_ptr<RecordingStore> OpenRecordingStore(const std::string&, Clock) { return std::make_unique<NoStore>(); }
std::unique_ptr<HistoryReader> OpenHistoryReader(const std::string&) { return std::make_unique<NoReader>(); }
bool BuildRecords() { return false; }
std::string SystemStorePath() { return {}; }

}  // namespace monitor
