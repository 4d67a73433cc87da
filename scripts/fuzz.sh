#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/*_fuzzer.cpp) in the sanitizer build (the "sanitize" preset, into
# build-sanitize/) and runs each for SECONDS (default 60), one after the other, starting from its seeds
# in fuzz/corpus/<target>/. The seeds are only read: inputs found on the way go to
# build-sanitize/fuzz-corpus/<target>/, a crashing input to build-sanitize/fuzz-findings/.
#   scripts/fuzz.sh [SECONDS] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

scripts/install-deps.sh
targets=()
for source in fuzz/*_fuzzer.cpp; do
    targets+=("$(basename "$source" _fuzzer.cpp)")
done
cmake --preset sanitize
cmake --build --preset sanitize --target "${targets[@]/%/_fuzzer}"

build="build-sanitize"
mkdir -p "$build/fuzz-findings"
failed=()
for target in "${targets[@]}"; do
    # Inputs as long as the longest the target is about: a few receiver frames, or a read of several
    # maximal input reports.
    case $target in
        ubx_stream) max_len=8192 ;;
        input_report | hidraw_input) max_len=16384 ;;
        *) max_len=4096 ;;
    esac
    mkdir -p "$build/fuzz-corpus/$target"
    echo "== $target: $seconds s"
    "$build/fuzz/${target}_fuzzer" "$build/fuzz-corpus/$target" "fuzz/corpus/$target" \
        -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-findings/$target-" "$@" || failed+=("$target")
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: findings in ${failed[*]} (inputs in $build/fuzz-findings/)" >&2
    exit 1
fi
