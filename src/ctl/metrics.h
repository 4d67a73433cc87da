// metrics: the state of every attached unit in the Prometheus text exposition format, for
// node_exporter's textfile collector.
#pragma once

#include <cstdint>

#include "ctl/ctl.h"

namespace ctl {

// Waits up to about MetricsWaitMs per unit for a navigation solution.
int Metrics(const Context& context);

inline constexpr std::uint32_t MetricsWaitMs = 3000;

}  // namespace ctl
