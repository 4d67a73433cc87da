#!/usr/bin/env bash
# Builds the Debian package from a configured build folder (default: build), validates it, installs it,
# starts the installed program under a virtual X server, checks its 452 x 556 window and that its
# class is the desktop entry's StartupWMClass, ends it with SIGTERM, checks exit status 0, removes the
# package and checks that none of its files is left.
# Needs root or sudo, as it installs the package on this machine.
#   scripts/package-check.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

step() { printf '\n== %s\n' "$*"; }

step "package"
cmake --build "$build" --target package
debs=("$build"/tempravox_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "expected one package in $build, found: ${debs[*]}" >&2; exit 1; }
deb=$(realpath "${debs[0]}")
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

step "validate"
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
dpkg-deb --extract "$deb" "$work/root"
desktop-file-validate "$work"/root/usr/share/applications/*.desktop
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml
lintian --fail-on error,warning "$deb"

step "install"
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y "$deb"
dpkg-query --listfiles tempravox >"$work/files"

step "tempravoxctl"
/usr/bin/tempravoxctl --version
/usr/bin/tempravoxctl list
grep -qx '/usr/share/man/man1/tempravoxctl.1.gz' "$work/files" || { echo "no manual page for tempravoxctl" >&2; exit 1; }

step "start and close"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
QT_QPA_PLATFORM=xcb /usr/bin/tempravox &
program=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$program" | head -n 1)
geometry=$(xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
echo "window $window: $geometry"
[ "$geometry" = "452x556" ] || { echo "the window is $geometry, not 452x556" >&2; kill "$program"; exit 1; }

step "window class"
# The desktop matches the running window to its entry by the class part of WM_CLASS (the second string).
entry=$(grep '^/usr/share/applications/.*\.desktop$' "$work/files")
wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
echo "window class '$class', $entry: StartupWMClass '$wanted'"
[ -n "$wanted" ] && [ "$class" = "$wanted" ] ||
    { echo "the window's class '$class' is not the entry's StartupWMClass '$wanted'" >&2; kill "$program"; exit 1; }
kill -TERM "$program"
status=0
wait "$program" || status=$?
echo "exit status $status"
[ "$status" -eq 0 ] || { echo "tempravox ended with $status on SIGTERM" >&2; exit 1; }

step "remove"
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get remove -y tempravox
left=0
while IFS= read -r path; do
    if [ -e "$path" ] && [ ! -d "$path" ]; then
        echo "left behind: $path" >&2
        left=1
    fi
done <"$work/files"
[ ! -e /usr/share/doc/tempravox ] || { echo "left behind: /usr/share/doc/tempravox" >&2; left=1; }
[ "$left" -eq 0 ]
echo "package check passed"
