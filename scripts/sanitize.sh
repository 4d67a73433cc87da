#!/usr/bin/env bash
# Builds everything with clang, AddressSanitizer and UndefinedBehaviorSanitizer (the "sanitize" preset in
# CMakePresets.json, into build-sanitize/) and runs every test through CTest. Any sanitizer report ends
# its test with a failure, and so the run.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang++ >/dev/null && command -v llvm-symbolizer >/dev/null && dpkg -s libclang-rt-14-dev >/dev/null 2>&1 \
    || scripts/install-deps.sh
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize -j "$(nproc)"
