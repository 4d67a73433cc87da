#!/bin/bash
# One run of the end-to-end test: starts the run's units (UNIT_PROGRAM, one per entry of `units` in
# runs/RUN.run), boots the guest prepared in WORK by prepare.sh with them and the run's other USB
# devices on its xhci bus, runs the run's steps there, and checks both the guest's results and each
# unit's log. The last line says "e2e-usb RUN: ok" or "e2e-usb RUN: FAILED". Exits 77 when QEMU is not
# installed.
#
#   run.sh WORK UNIT_PROGRAM RUN
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
work=$1
unit_program=$2
run=$3

if ! command -v qemu-system-x86_64 >/dev/null; then
    echo "e2e-usb: skipped: qemu-system-x86_64 is not installed (scripts/install-deps.sh installs it)"
    exit 77
fi
if ! why=$(qemu-system-x86_64 -version 2>&1); then
    echo "e2e-usb: skipped: QEMU cannot run here: $why"
    exit 77
fi

# The unit's log holds exactly these feature reports, in this order (lines of hex bytes, trailing zeros
# left out; '#' starts a comment).
expect_reports() {
    local log=$1
    diff <(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d') <(sed -n 's/^report //p' "$log") \
        >"$log.diff" && return 0
    echo "-- $log: reports differ from those expected (< expected, > received) --"
    cat "$log.diff"
    return 1
}

# The unit's log has these events, in this order.
expect_events() {
    local log=$1 from=0 event line
    shift
    for event in "$@"; do
        line=$(awk -v from="$from" -v want="$event" \
            'NR > from && $1 == "event" { $1 = ""; $2 = ""; sub(/^  /, ""); if ($0 == want) { print NR; exit } }' "$log")
        if [ -z "$line" ]; then
            echo "-- $log: no event \"$event\" after line $from --"
            return 1
        fi
        from=$line
    done
}

units=()
others=()
steps=()
nodes=1
# shellcheck source=/dev/null
source "$here/runs/$run.run"

dir=$work/$run
rm -rf "$dir"
mkdir -p "$dir"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

qemu_usb=()
for i in "${!units[@]}"; do
    # shellcheck disable=SC2086
    "$unit_program" --socket "$dir/unit$i.sock" --log "$dir/unit$i.log" ${units[$i]} 2>"$dir/unit$i.err" &
    pids+=($!)
    qemu_usb+=(-chardev "socket,id=unit$i,path=$dir/unit$i.sock" -device "usb-redir,chardev=unit$i,bus=xhci.0")
done
for other in "${others[@]}"; do qemu_usb+=(-device "$other,bus=xhci.0"); done
for i in "${!units[@]}"; do
    for _ in $(seq 200); do [ -S "$dir/unit$i.sock" ] && break; sleep 0.02; done
done

started=$(date +%s%N)
timeout 150 qemu-system-x86_64 -accel tcg -m 256 -smp 1 -nodefaults -display none -serial stdio -no-reboot \
    -kernel "$work/vmlinux" -initrd "$work/initrd.cpio.gz" \
    -append "console=ttyS0 panic=-1 loglevel=4 E2E_RUN=$run E2E_NODES=$nodes" \
    -device qemu-xhci,id=xhci "${qemu_usb[@]}" >"$dir/console.log" 2>&1
qemu_status=$?
elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
for pid in "${pids[@]}"; do
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
pids=()

tr -d '\r' <"$dir/console.log" | grep -a '^E2E ' >"$dir/results"
cat "$dir/results"
ok=1
grep -q '^E2E DONE' "$dir/results" || { echo "-- the guest did not finish its steps (QEMU exit $qemu_status) --"; ok=0; }
grep -q '^E2E FAIL' "$dir/results" && ok=0
grep -E '^E2E STEP [0-9]+ exit [1-9]' "$dir/results" && ok=0
[ "$(grep -c '^E2E STEP [0-9]* exit 0' "$dir/results")" -eq "${#steps[@]}" ] || ok=0
for i in "${!units[@]}"; do
    if ! "check_unit$i" "$dir/unit$i.log"; then
        ok=0
        echo "-- unit $i log --"; cat "$dir/unit$i.log"; cat "$dir/unit$i.err"
    fi
done
# A run may check the guest's results on the host too (check_results RESULTS).
if declare -F check_results >/dev/null && ! check_results "$dir/results"; then ok=0; fi
if [ "$ok" -ne 1 ]; then
    echo "-- console --"; tr -d '\r' <"$dir/console.log" | tail -n 60
fi
checks=$(grep -c '^E2E PASS' "$dir/results")
echo "e2e-usb $run: $([ "$ok" -eq 1 ] && echo ok || echo FAILED) ($checks checks in the guest, guest run ${elapsed_ms} ms)"
[ "$ok" -eq 1 ]
