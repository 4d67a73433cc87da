#!/usr/bin/env bash
# Unpacks the daemons and checkers that some tests start (promtool from prometheus, node_exporter,
# chronyd and chronyc) from Debian's own packages into CACHE/root, without installing them: installing
# would enable and start their services on this machine. Runs once per cache; tests find the programs
# below CACHE/root/usr.
#   tests/test-tools/fetch.sh CACHE
set -euo pipefail
cache=$1
packages=(prometheus prometheus-node-exporter chrony)
stamp="$cache/root/.unpacked-$(printf '%s\n' "${packages[@]}" | md5sum | cut -c1-12)"
[ ! -f "$stamp" ] || exit 0  # unpacked already: read only, so that a cache another user made serves too
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9  # another build's tests may be fetching into the same cache
[ ! -f "$stamp" ] || exit 0
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(-o APT::Sandbox::User=root)  # _apt may not write into the cache
download=$(mktemp -d "$cache/download.XXXXXX")
trap 'rm -rf "$download"' EXIT
if ! (cd "$download" && apt-get download -qq "${sandbox[@]}" "${packages[@]}"); then
    echo "test-tools: apt-get download ${packages[*]} failed: are apt's package lists there (apt-get update)?" >&2
    exit 1
fi
rm -rf "$cache/root"
mkdir -p "$cache/root"
for deb in "$download"/*.deb; do
    dpkg-deb -x "$deb" "$cache/root"
done
touch "$stamp"
