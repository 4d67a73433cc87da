#!/usr/bin/env bash
# The web console's budgets (page_budgets.py): first load's bytes, first unit shown, the monitor's memory
# with the page open in 4 browsers; on a Release build of tempravox-monitor in build-bench (or BUILD=dir).
# The monitor's wake-ups with no unit and no client are bench/monitor/run.sh's "no-unit" line.
#   bench/page/run.sh [LOADS (default 20)] [SECONDS (default 60)]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build-bench}
if [ -z "${BUILD:-}" ]; then
    cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEMPRAVOX_BUILD_BENCH=ON -DTEMPRAVOX_BUILD_TESTS=OFF \
        -DTEMPRAVOX_BUILD_GUI=OFF >/dev/null
    cmake --build build-bench --target tempravox-monitor
fi
/usr/bin/python3 bench/page/page_budgets.py "$build/src/monitor/tempravox-monitor" "${1:-20}" "${2:-60}"
