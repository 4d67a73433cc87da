#!/usr/bin/env bash
# The hostile clients of http_attack on each monitor program given (e.g. this build's and an older
# one), each attack on a fresh process over one store of 7 days of a unit's seconds (all the samples the
# store keeps): connections held, header floods, a thousand ranges, the history's whole span.
#   bench/monitor/attacks.sh HTTP_ATTACK MONITOR_PROGRAM...
set -euo pipefail
attack=$1
shift
work=$(mktemp -d)
pid=
cleanup() {
    [ -z "$pid" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
since=$("$attack" fill "$work/history.sqlite" 7 | awk '{print $NF}')
for program in "$@"; do
    echo "== $program"
    for run in held flood ranges-metrics ranges-day history-week; do
        port=$(free_port)
        cp "$work/history.sqlite" "$work/run.sqlite"
        "$program" --listen 127.0.0.1:"$port" --store "$work/run.sqlite" 2>>"$work/log" &
        pid=$!
        sleep 1
        case $run in
            held) "$attack" held "$port" ;;
            flood) "$attack" flood "$port" "$pid" ;;
            ranges-metrics) "$attack" ranges "$port" "$pid" /metrics ;;
            ranges-day) "$attack" ranges "$port" "$pid" "/api/history?serial=ATTACK-1&since=$since&until=$((since + 86400))" ;;
            history-week) "$attack" history "$port" "$pid" "/api/history?serial=ATTACK-1&since=$since" ;;
        esac
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        pid=
    done
done
