#!/usr/bin/env bash
# Gives cpp-httplib's header-only httplib.h for the Windows cross build: Debian's libcpp-httplib-dev
# holds only the declarations of its Linux library, mingw-w64 has no package of it. The header comes
# from Debian's source package of the version of the machine's libcpp-httplib-dev, with Debian's
# patches, into CACHE/<version>. Done once per version for every build sharing CACHE; prints that folder.
#
#   windows-httplib.sh CACHE
#
# Fetched and checked as debian-source.sh says.
set -euo pipefail
# shellcheck source=cmake/debian-source.sh
. "$(dirname "$0")/debian-source.sh"

cache=$1
if ! version=$(dpkg-query -W -f='${Version}' libcpp-httplib-dev 2>/dev/null) || [ -z "$version" ]; then
    echo "windows-httplib: libcpp-httplib-dev is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
for need in apt-get:apt dpkg-source:dpkg-dev flock:util-linux; do
    command -v "${need%%:*}" >/dev/null ||
        { echo "windows-httplib: ${need%%:*} is missing (Debian package ${need#*:})" >&2; exit 1; }
done
out=$cache/$version
# Fetched already: read only, so that a cache another user made serves too.
if [ -f "$out/httplib.h" ]; then
    echo "$out"
    exit 0
fi
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9  # another build may be fetching the same version
if [ ! -f "$out/httplib.h" ]; then
    work=$(mktemp -d "$cache/work.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    UnpackDebianSource cpp-httplib "$version" "$work"
    # The whole library in one header, at the top of the source tree.
    grep -q 'CPPHTTPLIB_VERSION' "$work/source/httplib.h" ||
        { echo "windows-httplib: the source of cpp-httplib $version has no httplib.h" >&2; exit 1; }
    mkdir -p "$work/out"
    cp "$work/source/httplib.h" "$work/out/"
    rm -rf "$out"
    mv "$work/out" "$out"
fi
echo "$out"
