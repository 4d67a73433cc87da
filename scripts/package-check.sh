#!/usr/bin/env bash
# Builds the Debian packages from a configured build folder (default: build), validates them, installs
# them, starts the installed program under a virtual X server, checks its 452 x 556 window and that its
# class is the desktop entry's StartupWMClass, ends it with SIGTERM, checks exit status 0, removes the
# package and checks that none of its files is left. The daemon's package, tempravox-monitor, likewise:
# lintian, its service file verified and its sandbox scored, the daemon started as its service starts
# it (no systemd here) and scraped, then purged.
# Needs root or sudo, as it installs the package on this machine.
#   scripts/package-check.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

step() { printf '\n== %s\n' "$*"; }
# shellcheck source=scripts/package-helpers.sh
. scripts/package-helpers.sh

# --- the daemon's package, tempravox-monitor --------------------------------------------------------
monitor_service=/usr/lib/systemd/system/tempravox-monitor.service
monitor_pid=

monitor_package() {
    local found=("$build"/tempravox-monitor_*.deb)
    [ ${#found[@]} -eq 1 ] && [ -f "${found[0]}" ] || { echo "expected one tempravox-monitor package in $build" >&2; exit 1; }
    monitor_deb=$(realpath "${found[0]}")
    dpkg-deb --info "$monitor_deb"
    dpkg-deb --contents "$monitor_deb"
}

monitor_validate() {
    lintian --fail-on error,warning "$monitor_deb"
    dpkg-deb --extract "$monitor_deb" "$work/monitor-root"
    # Its sandbox as systemd scores it, offline: at most 2.0 ("OK").
    systemd-analyze security --offline=yes --threshold=20 "$work/monitor-root$monitor_service" | tail -n 1
}

monitor_install() {
    # The checks below judge what the package and its daemon make; a state folder from before would
    # blur them (a history written by root cannot be written by the daemon).
    [ ! -e /var/lib/tempravox ] || { echo "/var/lib/tempravox is there before the installation: move it away first" >&2; exit 1; }
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "$monitor_deb"
    dpkg-query --listfiles tempravox-monitor >"$work/monitor-files"
    getent passwd tempravox >/dev/null || { echo "systemd-sysusers made no user tempravox" >&2; exit 1; }
    [ -L /etc/systemd/system/multi-user.target.wants/tempravox-monitor.service ] ||
        { echo "the service was not enabled on installation" >&2; exit 1; }
    grep -q 'GROUP="tempravox"' /usr/lib/udev/rules.d/71-tempravox-monitor.rules
    grep -qx '/usr/share/man/man8/tempravox-monitor.8.gz' "$work/monitor-files" ||
        { echo "no manual page for tempravox-monitor" >&2; exit 1; }
    # Installed, so that its program is where ExecStart says (the manual page is checked above: man-db
    # may be missing).
    systemd-analyze verify --man=no "$monitor_service"
}

monitor_service_check() {
    monitor_start_as_service
    head -n 1 "$work/metrics" | grep -q '^HTTP/1.[01] 200' || { cat "$work/metrics"; echo "/metrics did not answer 200" >&2; exit 1; }
    grep -q '^tempravox_units 0' "$work/metrics" || { cat "$work/metrics"; echo "/metrics has no tempravox_units 0" >&2; exit 1; }
    http_get "$monitor_port" / >"$work/index"
    head -n 1 "$work/index" | grep -q '^HTTP/1.[01] 200' || { cat "$work/index"; echo "/ did not answer 200" >&2; exit 1; }
    kill -TERM "$monitor_pid"
    local status=0
    wait "$monitor_pid" || status=$?
    monitor_pid=
    echo "tempravox-monitor exit status $status"
    cat "$work/monitor.log"
    [ "$status" -eq 0 ] || { echo "tempravox-monitor ended with $status on SIGTERM" >&2; exit 1; }
    [ "$("${sudo_cmd[@]}" stat -c %U /var/lib/tempravox/history.sqlite)" = tempravox ] ||
        { echo "the history was not written as tempravox in /var/lib/tempravox" >&2; exit 1; }
}

# Both purged (tempravox was removed above, which leaves it known to dpkg for its maintainer scripts),
# nothing of the monitor is left but the system user (Debian leaves system users behind).
monitor_purge() {
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y tempravox-monitor tempravox
    local left=0 package
    files_left "$work/monitor-files" /usr/share/doc/tempravox-monitor /var/lib/tempravox \
        /etc/default/tempravox-monitor /etc/systemd/system/multi-user.target.wants/tempravox-monitor.service || left=1
    for package in tempravox-monitor tempravox; do
        [ -z "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -v 'not-installed')" ] ||
            { echo "dpkg still knows $package" >&2; left=1; }
    done
    [ "$left" -eq 0 ]
    getent passwd tempravox >/dev/null && echo "the system user tempravox stays, as Debian leaves system users"
}

step "package"
cmake --build "$build" --target package
debs=("$build"/tempravox_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "expected one package in $build, found: ${debs[*]}" >&2; exit 1; }
deb=$(realpath "${debs[0]}")
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
monitor_package

step "validate"
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    [ -z "$monitor_pid" ] || kill "$monitor_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
dpkg-deb --extract "$deb" "$work/root"
desktop-file-validate "$work"/root/usr/share/applications/*.desktop
# Every remark, down to the pedantic ones (an ID that is not reverse DNS is only an "info").
appstreamcli validate --no-net --pedantic "$work"/root/usr/share/metainfo/*.metainfo.xml | tee "$work/appstream"
! grep -q '^[EWIP]: ' "$work/appstream" || { echo "appstreamcli has remarks on the metainfo" >&2; exit 1; }
lintian --fail-on error,warning "$deb"
# The description names every program the package brings, and the history the window keeps.
description=$(dpkg-deb --field "$deb" Description)
for program in $(dpkg-deb --contents "$deb" | awk '$6 ~ /^\.\/usr\/bin\// {sub(".*/", "", $6); print $6}'); do
    grep -qw -- "$program" <<<"$description" || { echo "the package's description does not name $program" >&2; exit 1; }
done
grep -q 'history' <<<"$description" || { echo "the package's description does not name the history" >&2; exit 1; }

step "validate tempravox-monitor"
monitor_validate

step "install"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"
dpkg-query --listfiles tempravox >"$work/files"

step "install tempravox-monitor"
monitor_install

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

step "tempravox-monitor as its service starts it"
monitor_service_check

step "remove"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y tempravox
files_left "$work/files" /usr/share/doc/tempravox

step "purge both"
monitor_purge
echo "package check passed"
