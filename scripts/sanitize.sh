#!/usr/bin/env bash
# Builds everything with clang, AddressSanitizer and UndefinedBehaviorSanitizer (the "sanitize" preset in
# CMakePresets.json, into build-sanitize/) and runs every test through CTest. Any sanitizer report ends
# its test with a failure, and so the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
. scripts/jobs.sh
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize -j "$jobs"
