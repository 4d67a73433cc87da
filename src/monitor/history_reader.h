// What the HTTP side reads of the history, in the history's own values, on a store connection of its
// own (the poll loop writes meanwhile). Tests and the fuzz target hand the routes one of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "history/history_values.h"

namespace monitor {

class HistoryReader {
public:
    virtual ~HistoryReader() = default;
    // The kept samples of [fromMs, toMs) of the unit of that whole serial (UTF-8), in time order, at
    // most `limit`; false when the store cannot be read. A unit the store does not know has none.
    virtual bool samples(const std::string& serial, std::int64_t fromMs, std::int64_t toMs, std::size_t limit,
                         std::vector<history::Sample>& out) = 0;
    virtual bool events(const std::string& serial, std::int64_t fromMs, std::int64_t toMs,
                        std::vector<history::Event>& out) = 0;
    // Exactly `count` columns spanning [fromMs, toMs), as the store lays them out (none for a unit it
    // does not keep).
    virtual bool columns(const std::string& serial, std::int64_t fromMs, std::int64_t toMs, int count,
                         std::vector<history::Column>& out) = 0;
};

// The store at `path`, read only, opened on first use (and again while it cannot be: the recorder may
// not have made it yet).
std::unique_ptr<HistoryReader> OpenHistoryReader(const std::string& path);

}  // namespace monitor
