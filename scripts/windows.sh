#!/usr/bin/env bash
# The Windows build on a Debian 12 machine: cross-compiles the programs with mingw-w64 (statically) in
# build-windows and runs, through CTest and under Wine, the toolkit-free tests, the program checks, the
# window smoke test and the packages' check, which builds build-windows/tempravox-<version>-win64-setup.exe
# and build-windows/tempravox-<version>-win64.zip.
#   scripts/windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
. scripts/jobs.sh
# shellcheck disable=SC2086
cmake --preset windows ${TEMPRAVOX_CMAKE_ARGS:-}
cmake --build --preset windows
status=0
ctest --preset windows -j "$jobs" || status=$?
# The build's Wine session ends with the run.
WINEPREFIX="$PWD/build-windows/wineprefix" wineserver -k 2>/dev/null || true
exit $status
