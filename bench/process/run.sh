#!/usr/bin/env bash
# Builds the program, the demo, the floor window and the benchmark in Release (in build-bench), then
# measures the three side by side: 3 interleaved rounds of 60 s each by default, about 10 minutes.
# Arguments go to process_bench (--seconds S, --settle S, --rounds N, --only floor,demo,no-unit).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEMPRAVOX_BUILD_BENCH=ON -DTEMPRAVOX_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target tempravox tempravox-demo floor_window process_bench
exec build-bench/bench/process/process_bench "$@" build-bench/bench/process/floor_window \
    build-bench/tools/demo/tempravox-demo build-bench/src/tempravox
