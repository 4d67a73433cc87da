// history and record: what the history store kept of the units, and recording every attached unit in
// the foreground; and the events that set and reset leave in the user's store.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ctl/ctl.h"
#include "history/setting_changes.h"
#include "history/store.h"

namespace ctl {

struct HistoryQuery {
    std::optional<std::string> serial;  // UTF-8, whole; every unit known without
    std::string since = "24h";          // "24h", "7d", "90m", "30s", or a UTC date "2026-12-01[T10:00[:00]]"
    std::optional<std::string> until;   // the same; now without
    bool events = false;
    bool csv = false;
    std::optional<bool> recording;      // --recording on|off: the switch (off deletes what was kept)
};

int History(const Context& context, const HistoryQuery& query);

// Host UTC in ms, or the tests' clock.
std::int64_t NowMs(const Context& context);

// The stores a face reads: the user's and the monitor's, where each can be opened.
struct Stores {
    std::vector<std::unique_ptr<history::Store>> open;

    explicit Stores(const Environment& environment);
    // Every unit with the store that holds most of it in the span (the monitor's and the user's may
    // both have recorded it; their figures are not added, so nothing counts twice).
    std::map<std::u16string, const history::Store*> units(std::int64_t fromMs, std::int64_t toMs) const;
};
// Until a stop request: every attached unit, each with its own recorder, found again when re-plugged.
int Record(const Context& context);

// What `set` and `reset` did to a unit, in the user's store when it can be written; silent otherwise.
void RecordSettingChanges(const Context& context, const std::u16string& serial,
                          const std::vector<history::SettingChange>& changes);
void RecordFactoryReset(const Context& context, const std::u16string& serial);

}  // namespace ctl
