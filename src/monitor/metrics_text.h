// The monitor's /metrics and textfile: the families every face gives of a unit, then the monitor's own
// (lock, events, recording, event commands, time feed). Read at scrape time from a snapshot.
#pragma once

#include <string>

#include "monitor/snapshot.h"

namespace monitor {

std::string MetricsText(const Snapshot& snapshot);

}  // namespace monitor
