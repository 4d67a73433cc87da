# shellcheck shell=bash
# Sourced by scripts/package-check.sh (on this machine) and scripts/installed-steps.sh (in a fresh Debian
# root): tempravox-monitor started as its installed unit file says, where no systemd runs, a GET over
# bash's /dev/tcp, and what a removed package left behind. Uses monitor_service (the unit file), work (a
# folder for the daemon's log and the first scrape) and sudo_cmd (empty as root); sets monitor_pid and
# monitor_port.

# The unit's Key=value (the last one given).
unit_value() { sed -n "s/^$1=//p" "$monitor_service" | tail -n 1; }

# The value of KEY in a systemd environment file: KEY=VALUE, VALUE maybe in double quotes.
environment_value() { sed -n "s/^$2=//p" "$1" | tail -n 1 | sed 's/^"\(.*\)"$/\1/'; }

# GET PATH from 127.0.0.1:PORT over bash's /dev/tcp: the response, headers and body.
http_get() {
    local port=$1 path=$2
    exec 5<>"/dev/tcp/127.0.0.1/$port" || return 1
    printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' "$path" >&5
    timeout 10 cat <&5
    exec 5<&-
}

# No systemd runs here (PID 1 is not systemd), so the daemon starts as its unit says: its user and group,
# its umask, its state folder, ExecStart with $ARGS from the options file, only the listening port moved
# to a free private one.
monitor_start_as_service() {
    local user group umask_value state environment_file args exec_line port
    user=$(unit_value User)
    group=$(unit_value Group)
    umask_value=$(unit_value UMask)
    state=/var/lib/$(unit_value StateDirectory)
    environment_file=$(unit_value EnvironmentFile)
    environment_file=${environment_file#-}
    args=$(environment_value "$environment_file" ARGS)
    case $args in *--listen\ 127.0.0.1:9528*) ;; *) echo "the options file does not listen on 127.0.0.1:9528: $args" >&2; exit 1 ;; esac
    for _ in $(seq 50); do
        port=$((20000 + RANDOM % 40000))
        (exec 6<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
    done
    args=${args//127.0.0.1:9528/127.0.0.1:$port}
    exec_line=$(unit_value ExecStart)
    local command
    read -ra command <<<"${exec_line//\$ARGS/$args}"  # systemd splits an unquoted $ARGS at white space
    command[0]=$(command -v "${command[0]}")  # a name, found on systemd's search path as on ours
    [ "${command[0]}" = /usr/bin/tempravox-monitor ] || { echo "ExecStart finds ${command[0]}, not the package's" >&2; exit 1; }
    "${sudo_cmd[@]}" install -d -o "$user" -g "$group" -m "$(unit_value StateDirectoryMode)" "$state"
    echo "as $user:$group, umask $umask_value: ${command[*]}"
    (umask "$umask_value" && exec "${sudo_cmd[@]}" setpriv --reuid="$user" --regid="$group" --init-groups \
        --no-new-privs -- "${command[@]}") >"$work/monitor.log" 2>&1 &
    monitor_pid=$!
    monitor_port=$port
    for _ in $(seq 100); do
        http_get "$port" /metrics >"$work/metrics" 2>/dev/null && break
        kill -0 "$monitor_pid" 2>/dev/null || { cat "$work/monitor.log"; echo "tempravox-monitor ended" >&2; exit 1; }
        sleep 0.1
    done
}

# Says each file of LIST (a path a line, as dpkg-query --listfiles gives them) and each further PATH
# that is still there; false when any is.
files_left() {
    local list=$1 path left=0
    shift
    while IFS= read -r path; do
        if [ -e "$path" ] && [ ! -d "$path" ]; then
            echo "left behind: $path" >&2
            left=1
        fi
    done <"$list"
    for path in "$@"; do
        if [ -e "$path" ] || [ -L "$path" ]; then
            echo "left behind: $path" >&2
            left=1
        fi
    done
    [ "$left" -eq 0 ]
}
