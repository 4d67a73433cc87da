#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the utility and its demo (build/tools/demo/tempravox-demo) and
# starts the utility. Once set up, it only builds what changed: apt is not run again, and the build
# folder reconfigures itself when a CMakeLists.txt changes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
. scripts/jobs.sh
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEMPRAVOX_BUILD_TESTS=OFF
# The demo too: with no unit at hand the window points to it.
cmake --build build --target tempravox tempravox-demo
exec build/src/tempravox
