#!/bin/sh
# window_smoke.sh XVFB-RUN WINE-RUN WINESERVER PREFIX SMOKE.exe PROGRAM.exe SCREENSHOT.bmp
# The smoke test on a virtual X server, in a Wine session of its own: a session's desktop draws on
# the display it started with, and the other tests' session has none. The session ends with the test.
set -u
xvfb_run=$1 wine_run=$2 wineserver=$3
TEMPRAVOX_WINEPREFIX=$4
export TEMPRAVOX_WINEPREFIX
shift 4
"$xvfb_run" -a -s "-screen 0 1024x768x24" "$wine_run" "$@"
status=$?
WINEPREFIX=$TEMPRAVOX_WINEPREFIX "$wineserver" -k 2>/dev/null
exit $status
