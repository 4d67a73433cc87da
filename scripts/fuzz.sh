#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/*_fuzzer.cpp) in the sanitizer build (the "sanitize" preset, into
# build-sanitize/) and runs each for SECONDS (default 60), as many side by side as there are processors,
# starting from its seeds in fuzz/corpus/<target>/. The seeds are only read: inputs found on the way go to
# build-sanitize/fuzz-corpus/<target>/, a crashing input to build-sanitize/fuzz-findings/, each target's
# output to build-sanitize/fuzz-logs/.
#   scripts/fuzz.sh [SECONDS] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

scripts/install-deps.sh test
. scripts/jobs.sh
targets=()
for source in fuzz/*_fuzzer.cpp; do
    targets+=("$(basename "$source" _fuzzer.cpp)")
done
cmake --preset sanitize
cmake --build --preset sanitize --target "${targets[@]/%/_fuzzer}"

build="build-sanitize"
mkdir -p "$build/fuzz-findings" "$build/fuzz-logs"
# The targets run side by side, as many at a time as there are processors; each writes its own log.
run_target() {
    local target=$1 max_len
    shift
    # Inputs as long as the longest the target is about: a few receiver frames, or a read of several
    # maximal input reports.
    case $target in
        ubx_stream) max_len=8192 ;;
        input_report | hidraw_input) max_len=16384 ;;
        *) max_len=4096 ;;
    esac
    mkdir -p "$build/fuzz-corpus/$target"
    "$build/fuzz/${target}_fuzzer" "$build/fuzz-corpus/$target" "fuzz/corpus/$target" \
        -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-findings/$target-" "$@" >"$build/fuzz-logs/$target.log" 2>&1
}
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        sleep 1
    done
    echo "== $target: $seconds s"
    (if run_target "$target" "$@"; then status=0; else status=$?; fi; echo "$status" >"$build/fuzz-logs/$target.status") &
done
wait
failed=()
for target in "${targets[@]}"; do
    printf '%s: %s\n' "$target" "$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-logs/$target.log" || echo 'no stats')"
    [ "$(cat "$build/fuzz-logs/$target.status")" = 0 ] || failed+=("$target")
done
if [ ${#failed[@]} -gt 0 ]; then
    for target in "${failed[@]}"; do
        tail -n 40 "$build/fuzz-logs/$target.log" >&2
    done
    echo "fuzz: findings in ${failed[*]} (inputs in $build/fuzz-findings/, logs in $build/fuzz-logs/)" >&2
    exit 1
fi
