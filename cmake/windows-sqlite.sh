#!/usr/bin/env bash
# Makes SQLite's amalgamation (sqlite3.c and sqlite3.h) for the Windows cross build, which mingw-w64 has
# no SQLite package for: from Debian's source package of the version of the machine's libsqlite3-dev,
# with Debian's patches, into CACHE/<version>. Done once per version for every build sharing CACHE;
# prints that folder.
#
#   windows-sqlite.sh CACHE
#
# Fetched and checked as debian-source.sh says.
set -euo pipefail
# shellcheck source=cmake/debian-source.sh
. "$(dirname "$0")/debian-source.sh"

cache=$1
if ! version=$(dpkg-query -W -f='${Version}' libsqlite3-dev 2>/dev/null) || [ -z "$version" ]; then
    echo "windows-sqlite: libsqlite3-dev is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
for need in apt-get:apt dpkg-source:dpkg-dev tclsh:tcl make:make cc:gcc flock:util-linux; do
    command -v "${need%%:*}" >/dev/null ||
        { echo "windows-sqlite: ${need%%:*} is missing (Debian package ${need#*:})" >&2; exit 1; }
done
out=$cache/$version
# Made already: read only, so that a cache another user made serves too.
if [ -f "$out/sqlite3.c" ] && [ -f "$out/sqlite3.h" ]; then
    echo "$out"
    exit 0
fi
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9  # another build may be making the same version
if [ ! -f "$out/sqlite3.c" ] || [ ! -f "$out/sqlite3.h" ]; then
    work=$(mktemp -d "$cache/work.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    UnpackDebianSource sqlite3 "$version" "$work"
    mkdir "$work/build"
    if ! (cd "$work/build" && ../source/configure --disable-tcl && make sqlite3.c sqlite3.h) \
            >"$work/build.log" 2>&1; then
        tail -n 40 "$work/build.log" >&2
        exit 1
    fi
    mkdir -p "$work/out"
    cp "$work/build/sqlite3.c" "$work/build/sqlite3.h" "$work/out/"
    rm -rf "$out"
    mv "$work/out" "$out"
fi
echo "$out"
