// history and record: what the history store kept of the units, and recording every attached unit in
// the foreground; and the events that set and reset leave in the user's store.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ctl/ctl.h"
#include "history/setting_changes.h"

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
// Until a stop request: every attached unit, each with its own recorder, found again when re-plugged.
int Record(const Context& context);

// What `set` and `reset` did to a unit, in the user's store when it can be written; silent otherwise.
void RecordSettingChanges(const Context& context, const std::u16string& serial,
                          const std::vector<history::SettingChange>& changes);
void RecordFactoryReset(const Context& context, const std::u16string& serial);

}  // namespace ctl
