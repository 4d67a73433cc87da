#!/usr/bin/env bash
# Makes SQLite's amalgamation (sqlite3.c and sqlite3.h) for the Windows cross build, which mingw-w64 has
# no SQLite package for: from Debian's source package of the version of the machine's libsqlite3-dev,
# with Debian's patches, into CACHE/<version>. Done once per version for every build sharing CACHE;
# prints that folder.
#
#   windows-sqlite.sh CACHE
#
# apt fetches the package through a sources list of its own and lists of its own, so the machine's apt
# configuration is left as it is. What it fetches is checked as for any package: the suite's Release
# file against the machine's Debian keys, the .dsc against the Release's source index, the tarballs
# against the .dsc (and once more by dpkg-source).
set -euo pipefail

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
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9  # another build may be making the same version
if [ ! -f "$out/sqlite3.c" ] || [ ! -f "$out/sqlite3.h" ]; then
    work=$(mktemp -d "$cache/work.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    # shellcheck source=/dev/null
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    # The +debNNuN versions are in the security and updates suites.
    cat > "$work/sources.list" <<LIST
deb-src http://deb.debian.org/debian $codename main
deb-src http://deb.debian.org/debian $codename-updates main
deb-src http://deb.debian.org/debian-security $codename-security main
LIST
    mkdir -p "$work/lists/partial"
    apt=(apt-get -qq -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
         -o Dir::State::Lists="$work/lists")
    [ "$(id -u)" -ne 0 ] || apt+=(-o APT::Sandbox::User=root)  # _apt may not write into the cache
    "${apt[@]}" update
    (cd "$work" && "${apt[@]}" source --download-only "sqlite3=$version")
    # The .dsc's own signature is a maintainer's, whose key this machine need not have: dpkg-source's
    # warning about it goes to the log, the hashes above vouch for the files.
    dpkg-source -x "$work"/sqlite3_*.dsc "$work/source" >"$work/unpack.log" 2>&1 ||
        { cat "$work/unpack.log" >&2; exit 1; }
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
