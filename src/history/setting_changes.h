// Which settings differ between two configurations read back, in the words every face uses: the
// detail of a setting-changed event.
#pragma once

#include <string>
#include <vector>

#include "history/history_values.h"
#include "protocol/configuration_report.h"

namespace history {

struct SettingChange {
    std::string name;  // "output", "frequency", "fll", "power", "gnss", "model"
    std::string from;
    std::string to;
};

// Settings a configuration does not carry (older firmware) are left out.
std::vector<SettingChange> ConfigurationChanges(const protocol::Configuration& before,
                                                const protocol::Configuration& after);

// The setting-changed event of a change: detail "frequency 10000000 -> 10000000.5".
Event SettingChangedEvent(std::int64_t utcMs, const SettingChange& change, const std::string& face);

}  // namespace history
