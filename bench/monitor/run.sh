#!/usr/bin/env bash
# The monitor as a whole process, each figure over a window of steady running after a settling time:
#   1. one simulated unit streaming: CPU (% of one core, all threads, from /proc/PID/task/*/schedstat),
#      resident memory at the end and its peak (VmRSS, VmHWM);
#   2. the program itself with no unit attached: wake-ups (voluntary context switches of all its threads
#      per second, /proc/PID/task/*/status) and CPU;
#   3. eight simulated units: /metrics scraped 20 times a second, latency median, 99th percentile, maximum;
#   4. the same while 16 slow clients are held (http_attack hold: a request head a byte every 2 s each).
# The simulated units' receivers run inside the measured process: their work is counted in 1.
#   bench/monitor/run.sh [SECONDS (default 60)] [SETTLE (default 10)]
# BUILD=dir measures an existing build there instead of building build-bench (Release).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
settle=${2:-10}
build=${BUILD:-build-bench}
if [ -z "${BUILD:-}" ]; then
    cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEMPRAVOX_BUILD_BENCH=ON -DTEMPRAVOX_BUILD_TESTS=OFF \
        -DTEMPRAVOX_BUILD_GUI=OFF >/dev/null
    cmake --build build-bench --target tempravox-monitor monitor_on_sim scrape_latency http_attack
fi
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# CPU ns, run count and voluntary context switches, summed over the threads.
counters() {
    local cpu=0 switches=0 t
    for t in /proc/"$1"/task/*; do
        read -r ns _ _ <"$t/schedstat" || continue
        cpu=$((cpu + ns))
        switches=$((switches + $(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status")))
    done
    echo "$cpu $switches"
}
memory() { awk '/^VmRSS|^VmHWM/ {printf "%s %.1f MiB  ", $1, $2 / 1024}' /proc/"$1"/status; }

measure() {  # name, then the command line
    local name=$1 port
    shift
    port=$(free_port)
    "$@" --listen 127.0.0.1:"$port" --store "$work/$name.sqlite" 2>"$work/$name.log" &
    pid=$!
    sleep "$settle"
    read -r cpu0 sw0 < <(counters "$pid")
    sleep "$seconds"
    read -r cpu1 sw1 < <(counters "$pid")
    printf '%-16s CPU %.3f %% of one core, wake-ups %.2f/s, %s\n' "$name" \
        "$(echo "($cpu1 - $cpu0) / ($seconds * 10000000)" | bc -l)" \
        "$(echo "($sw1 - $sw0) / $seconds" | bc -l)" "$(memory "$pid")"
    echo "$port" >"$work/port"
}

measure one-unit "$build/bench/monitor/monitor_on_sim" --units 1
kill "$pid"; wait "$pid" || true; pid=
measure no-unit "$build/src/monitor/tempravox-monitor"
kill "$pid"; wait "$pid" || true; pid=
port=$(free_port)
"$build/bench/monitor/monitor_on_sim" --units 8 --listen 127.0.0.1:"$port" --store "$work/eight.sqlite" 2>"$work/eight.log" &
pid=$!
sleep "$settle"
printf '%-16s ' "eight-units"
"$build/bench/monitor/scrape_latency" "$port" 20 "$seconds"
printf '%-16s ' "eight-units-held"
"$build/bench/monitor/http_attack" hold "$port" "$((seconds + 2))" &
holder=$!
sleep 1
"$build/bench/monitor/scrape_latency" "$port" 20 "$seconds"
wait "$holder"
