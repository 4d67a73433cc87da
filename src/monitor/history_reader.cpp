/*
 * Answers history queries from a read-only store that is opened on first use and then kept. Each
 * query takes the lock and calls find, which opens the store if needed and looks the serial up
 * among its units; the query then reads that unit's rows. False means the store could not be read,
 * while true with nothing put in out can also mean an unknown serial.
 */
#include "monitor/history_reader.h"

#include <mutex>
#include <optional>

#include "history/store.h"
#include "unit/unit_strings.h"

namespace monitor {

namespace {

class StoreReader : public HistoryReader {
public:
    explicit StoreReader(std::string path) : path_(std::move(path)) {}

    bool samples(const std::string& serial, std::int64_t fromMs, std::int64_t toMs, std::size_t limit,
                 std::vector<history::Sample>& out) override
    {
        const std::lock_guard lock(mutex_);
        const std::optional<std::u16string> unit = find(serial);
        // Tested only after find, which is what opens or drops store_.
        if (!store_)
            return false;
        if (!unit)
            return true;
        // Samples are appended, so rows already in out count towards limit; events and columns
        // replace out instead.
        return store_->forEachSample(*unit, fromMs, toMs, [&](const history::Sample& s) {
            out.push_back(s);
            return out.size() < limit;
        });
    }

    bool events(const std::string& serial, std::int64_t fromMs, std::int64_t toMs,
                std::vector<history::Event>& out) override
    {
        const std::lock_guard lock(mutex_);
        const std::optional<std::u16string> unit = find(serial);
        if (!store_)
            return false;
        if (!unit)
            return true;
        std::optional<std::vector<history::Event>> events = store_->events(*unit, fromMs, toMs);
        if (!events)
            return false;
        out = std::move(*events);
        return true;
    }

    bool columns(const std::string& serial, std::int64_t fromMs, std::int64_t toMs, int count,
                 std::vector<history::Column>& out) override
    {
        const std::lock_guard lock(mutex_);
        const std::optional<std::u16string> unit = find(serial);
        if (!store_)
            return false;
        if (!unit)
            return true;
        std::optional<std::vector<history::Column>> columns = store_->columns(*unit, fromMs, toMs, count);
        if (!columns)
            return false;
        out = std::move(*columns);
        return true;
    }

private:
    // The unit of that whole serial among those the store keeps; no store_ when it cannot be read (then
    // opened again next time: the recorder may not have made it yet).
    std::optional<std::u16string> find(const std::string& serial)
    {
        if (!store_ || store_->health().state == history::HealthState::Off)
            store_ = std::make_unique<history::Store>(path_, history::StoreOptions{.readOnly = true});
        const std::optional<std::vector<std::u16string>> units =
            store_->health().state == history::HealthState::Off ? std::nullopt : store_->units();
        if (!units) {
            // A null store_ is the callers' sign of failure, and it makes the next query open the
            // store again.
            store_.reset();
            return std::nullopt;
        }
        // The whole serial must match, compared in UTF-8, the form the query gives it in.
        for (const std::u16string& unit : *units)
            if (unit::Utf8(unit) == serial)
                return unit;
        return std::nullopt;
    }

    // Held through a whole query, since find may replace the store that another thread would be
    // reading.
    std::mutex mutex_;
    std::string path_;
    std::unique_ptr<history::Store> store_;
};

}  // namespace

std::unique_ptr<HistoryReader> OpenHistoryReader(const std::string& path)
{
    return std::make_unique<StoreReader>(path);
}

}  // namespace monitor
