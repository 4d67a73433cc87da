#!/usr/bin/env bash
# Both Debian packages as a fresh Debian 12 machine meets them: installed into a new minbase root with
# what they depend on, the monitor started there as its unit file says, and as a user outside the group
# tempravox and one inside it the window, its History window and tempravoxctl history
# (scripts/installed-steps.sh says each step); then purged, leaving nothing. The root is debootstrap's,
# made once and kept as a tarball in CACHE/bookworm.tar, with the packages apt fetched for it in
# CACHE/archives; every run unpacks a new one. No systemd runs there, /sys is not mounted (the programs
# see no device of this machine), and the window draws on an X server of the check's own.
# Needs root (debootstrap, chroot); the programs in the root run as their users.
#   scripts/installed-check.sh [BUILD_FOLDER]     (TEMPRAVOX_DEBIAN_ROOT=CACHE, default /var/tmp/tempravox-debian-root)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cache=${TEMPRAVOX_DEBIAN_ROOT:-/var/tmp/tempravox-debian-root}
suite=bookworm
mirror=http://deb.debian.org/debian
[ "$(id -u)" -eq 0 ] || { echo "installed-check: needs root for debootstrap and chroot: sudo $0 $*" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "installed-check: debootstrap is missing (scripts/install-deps.sh ci)" >&2; exit 1; }
packages=()
for name in tempravox tempravox-monitor; do
    found=("$build/${name}_"*.deb)
    [ ${#found[@]} -eq 1 ] && [ -f "${found[0]}" ] || { echo "installed-check: no one $name package in $build (cmake --build $build --target package)" >&2; exit 1; }
    packages+=("${found[0]}")
done
ctl_demo=$build/tools/ctl_demo/tempravoxctl-demo
[ -x "$ctl_demo" ] || { echo "installed-check: $ctl_demo is not built" >&2; exit 1; }

mkdir -p "$cache/archives/partial"
if [ ! -f "$cache/$suite.tar" ]; then
    exec 9>"$cache/.lock"
    flock 9  # another build may be making it
    if [ ! -f "$cache/$suite.tar" ]; then
        making=$(mktemp -d "$cache/make.XXXXXX")
        debootstrap --variant=minbase --cache-dir="$cache/archives" "$suite" "$making/root" "$mirror"
        tar -C "$making/root" -cf "$making/$suite.tar" .
        mv "$making/$suite.tar" "$cache/$suite.tar"
        rm -rf "$making"
    fi
    exec 9>&-
fi

work=$(mktemp -d /var/tmp/tempravox-installed.XXXXXX)
root=$work/root
xvfb_pid=
mounted=()
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}" || umount -l "${mounted[i]}" || true; done
    # Never into a folder still mounted: the bound ones are this machine's X sockets and the cache.
    if findmnt -rn -o TARGET | grep -q "^$work/"; then
        echo "installed-check: $work is still mounted on, left as it is" >&2
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
mkdir "$root"
tar -C "$root" -xf "$cache/$suite.tar"
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount -t tmpfs tmpfs "$root/dev/shm" && mounted+=("$root/dev/shm")
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts" && mounted+=("$root/dev/pts")
# The packages apt fetches for the root, kept for the next run; apt locks the folder itself.
mount --bind "$cache/archives" "$root/var/cache/apt/archives" && mounted+=("$root/var/cache/apt/archives")
cp /etc/resolv.conf "$root/etc/resolv.conf"
printf 'APT::Sandbox::User "root";\n' >"$root/etc/apt/apt.conf.d/90tempravox-check"  # the cache is root's
mkdir "$root/check"
cp "${packages[@]}" "$ctl_demo" scripts/package-helpers.sh scripts/installed-steps.sh "$root/check/"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "installed-check: Xvfb did not start" >&2; exit 1; }
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" && mounted+=("$root/tmp/.X11-unix")

chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 DISPLAY=":$(cat "$work/display")" apt-get update -qq
chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 DISPLAY=":$(cat "$work/display")" /bin/bash /check/installed-steps.sh </dev/null
