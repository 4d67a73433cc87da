#!/usr/bin/env bash
# Builds the program, the demo, the floor window, the monitor and the benchmarks in Release (in
# build-bench), then measures the floor, the text floor, the demo streaming (also with its History
# window open on a month of simulated history), the program with no unit and the monitor with no unit
# and on one simulated unit side by side: 3 interleaved rounds of 60 s each by default, about 25
# minutes. Then how long a unit plugged in waits to be listed (plug_latency_bench,
# about 40 s). Arguments go to process_bench (--seconds S, --settle S, --rounds N,
# --only floor,text-floor,demo,demo-history,no-unit,monitor-no-unit,monitor-one-unit).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEMPRAVOX_BUILD_BENCH=ON -DTEMPRAVOX_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target tempravox tempravox-demo floor_window process_bench plug_latency_bench \
    tempravox-monitor monitor_on_sim
build-bench/bench/process/process_bench "$@" build-bench/bench/process/floor_window \
    build-bench/tools/demo/tempravox-demo build-bench/src/tempravox \
    build-bench/src/monitor/tempravox-monitor build-bench/bench/monitor/monitor_on_sim
echo
echo "plug-in to unit listed (budget: no slower than the tick on its interval alone, /0):"
QT_QPA_PLATFORM=offscreen build-bench/bench/plug_latency_bench --benchmark_counters_tabular=true 2>/dev/null
