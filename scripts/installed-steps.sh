#!/bin/bash
# The steps of scripts/installed-check.sh, run as root inside the fresh Debian root, from a folder that
# holds both packages, tempravoxctl-demo and package-helpers.sh; DISPLAY names the X server it started.
# Installs both packages (and only what they depend on), starts the monitor as its unit file says, then
# as a user outside the group tempravox and as one inside it: records demo units into the user's own
# store, reads the history, opens the window, and the demo's History window; then purges both packages.
set -euo pipefail
cd "$(dirname "$0")"
export DEBIAN_FRONTEND=noninteractive
sudo_cmd=()
work=$(mktemp -d)
monitor_service=/usr/lib/systemd/system/tempravox-monitor.service
monitor_pid=
# shellcheck source=scripts/package-helpers.sh
. ./package-helpers.sh

step() { printf '\n== %s\n' "$*"; }
fail() { echo "installed-check: $*" >&2; exit 1; }
cleanup() { [ -z "$monitor_pid" ] || kill "$monitor_pid" 2>/dev/null || true; }
trap cleanup EXIT

# USER COMMAND...: as a user logs in (own home and groups, no variables of root's), with the check's
# display; the command becomes this process, so (as_user ...) & leaves its pid in $!.
as_user() {
    local user=$1
    shift
    exec setpriv --reuid="$user" --regid="$user" --init-groups -- env -i HOME="/home/$user" USER="$user" \
        LOGNAME="$user" PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb "$@"
}

step "install both packages, with what they depend on and nothing they only recommend"
apt-get install -y --no-install-recommends ./tempravox_*.deb ./tempravox-monitor_*.deb
dpkg-query --listfiles tempravox tempravox-monitor >"$work/files"
# The check's own tools, once the packages have taken what they need.
apt-get install -y --no-install-recommends xdotool
# The unit: the demo's simulated units behind tempravoxctl's commands (the installed programs reach
# no simulated bus of their own).
install -m 0755 tempravoxctl-demo /usr/local/bin/

step "the monitor as its unit file starts it"
monitor_start_as_service
grep -q '^tempravox_units 0' "$work/metrics" || { cat "$work/metrics"; fail "/metrics has no tempravox_units 0"; }
[ "$(stat -c '%U:%G %a' /var/lib/tempravox)" = "tempravox:tempravox 750" ] || fail "$(stat -c '%U:%G %a' /var/lib/tempravox)"
# A unit in the monitor's store (the monitor here sees none: no /sys), recorded as tempravox with the
# service's umask beside the running monitor.
(umask "$(unit_value UMask)" && exec setpriv --reuid=tempravox --regid=tempravox --init-groups \
    env -i HOME=/var/lib/tempravox XDG_STATE_HOME=/var/lib PATH=/usr/local/bin:/usr/bin:/bin \
    timeout -s INT 8 tempravoxctl-demo record >/dev/null) || [ $? -eq 124 ]
ls -l /var/lib/tempravox

useradd --create-home --shell /bin/bash alice                     # outside the group tempravox
useradd --create-home --shell /bin/bash --groups tempravox bob    # inside it
for user in alice bob; do
    step "$user: demo units recorded into the user's own store"
    (as_user "$user" timeout -s INT 8 tempravoxctl-demo record >/dev/null) || [ $? -eq 124 ]
    ls -l "/home/$user/.local/state/tempravox/history.sqlite"

    step "$user: tempravoxctl history"
    for form in "" --events --csv --json; do
        status=0
        # shellcheck disable=SC2086
        (as_user "$user" tempravoxctl history $form >"$work/out" 2>"$work/err") || status=$?
        echo "tempravoxctl history $form: status $status, $(wc -l <"$work/out") lines"
        cat "$work/err"
        [ "$status" -eq 0 ] || fail "tempravoxctl history $form ended with $status"
        grep -q TVX107C "$work/out" || fail "tempravoxctl history $form shows nothing of the user's own store"
        if [ "$user" = alice ]; then
            grep -q "is not readable by this user: members of the group tempravox may read it" "$work/err" ||
                fail "tempravoxctl history $form does not say that the monitor's history is not readable"
        else
            [ ! -s "$work/err" ] || fail "tempravoxctl history $form said something to a member of the group"
        fi
    done

    # The window reaches no unit here (and without one its History window does not open): it starts
    # beside the monitor's store, which alice may not read, and ends on SIGTERM.
    step "$user: the window"
    (as_user "$user" tempravox >"$work/window.log" 2>&1) &
    program=$!
    window=$( (as_user "$user" timeout 20 xdotool search --sync --onlyvisible --pid "$program") | head -n 1) || true
    [ -n "$window" ] || { cat "$work/window.log"; fail "no window of tempravox"; }
    sleep 2
    kill -TERM "$program"
    status=0
    wait "$program" || status=$?
    cat "$work/window.log"
    [ "$status" -eq 0 ] || fail "tempravox ended with $status on SIGTERM"

    step "$user: the History window, on the demo's recorded week"
    (as_user "$user" tempravox-demo --one-unit --history-week --open-history >"$work/demo.log" 2>&1) &
    program=$!
    window=$( (as_user "$user" timeout 30 xdotool search --sync --onlyvisible --pid "$program" --name '^History$') |
        head -n 1) || true
    [ -n "$window" ] || { kill "$program"; cat "$work/demo.log"; fail "no History window"; }
    kill -TERM "$program"
    status=0
    wait "$program" || status=$?
    cat "$work/demo.log"
    [ "$status" -eq 0 ] || fail "tempravox-demo ended with $status on SIGTERM"
done

step "the monitor answers still, and ends on SIGTERM"
http_get "$monitor_port" /metrics >"$work/metrics"
head -n 1 "$work/metrics" | grep -q '^HTTP/1.[01] 200' || { cat "$work/metrics"; fail "/metrics did not answer 200"; }
kill -TERM "$monitor_pid"
status=0
wait "$monitor_pid" || status=$?
monitor_pid=
cat "$work/monitor.log"
[ "$status" -eq 0 ] || fail "tempravox-monitor ended with $status on SIGTERM"

step "purge both"
apt-get purge -y tempravox-monitor tempravox
files_left "$work/files" /usr/share/doc/tempravox /usr/share/doc/tempravox-monitor /var/lib/tempravox \
    /etc/default/tempravox-monitor /etc/systemd/system/multi-user.target.wants/tempravox-monitor.service ||
    fail "the purge left files behind"
echo "installed check passed"
