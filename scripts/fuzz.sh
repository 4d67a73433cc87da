#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers) in build-fuzz and
# runs the UBX stream fuzzer for the given number of seconds (default 60), seeded with the real captures,
# then the HID report-descriptor fuzzer for the same time.
#   scripts/fuzz.sh [SECONDS] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

if ! command -v clang++ >/dev/null || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update
    "${sudo_cmd[@]}" apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi

sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$sanitizers" \
    -DTEMPRAVOX_BUILD_FUZZ=ON -DTEMPRAVOX_BUILD_TESTS=OFF -DTEMPRAVOX_BUILD_GUI=OFF
cmake --build build-fuzz --target ubx_stream_fuzzer report_descriptor_fuzzer -j2

# The seeds: the real captures in pieces of at most max_len bytes, each behind a settings byte
# (0: decimal point, clock not armed).
corpus=build-fuzz/corpus/ubx_stream
mkdir -p "$corpus" build-fuzz/artifacts
for capture in tests/data/ubx/*.ubx; do
    [ -e "$capture" ] || continue
    name=$(basename "$capture" .ubx)
    split -b 8191 -d -a 3 "$capture" "build-fuzz/piece-$name-"
    for piece in build-fuzz/piece-"$name"-*; do
        { printf '\0'; cat "$piece"; } >"$corpus/seed-${piece#build-fuzz/piece-}"
        rm "$piece"
    done
done

build-fuzz/fuzz/ubx_stream_fuzzer "$corpus" -max_total_time="$seconds" -max_len=8192 \
    -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1 "$@"

mkdir -p build-fuzz/corpus/report_descriptor
build-fuzz/fuzz/report_descriptor_fuzzer build-fuzz/corpus/report_descriptor -max_total_time="$seconds" \
    -max_len=5000 -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1 "$@"
