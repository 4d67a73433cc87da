#!/usr/bin/env bash
# The Windows build on a Debian 12 machine: cross-compiles the programs with mingw-w64 (statically) in
# build-windows and runs the toolkit-free tests, the program checks and the window smoke test under
# Wine through CTest.
#   scripts/windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# shellcheck disable=SC2086
cmake --preset windows ${TEMPRAVOX_CMAKE_ARGS:-}
cmake --build --preset windows
ctest --preset windows -j "$(nproc)"
