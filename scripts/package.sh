#!/usr/bin/env bash
# Builds the Debian packages in build-package (a release build of the programs alone, no tests) and
# prints their paths: tempravox (the window and the command-line programs) and tempravox-monitor (the
# daemon as a service). Install one with: sudo apt-get install ./build-package/tempravox_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package
. scripts/jobs.sh
[ -f build-package/build.ninja ] ||
    cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEMPRAVOX_BUILD_TESTS=OFF
cmake --build build-package --target package -j "$jobs"
ls build-package/tempravox_*.deb build-package/tempravox-monitor_*.deb
