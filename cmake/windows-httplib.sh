#!/usr/bin/env bash
# Gives cpp-httplib's header-only httplib.h for the Windows cross build: Debian's libcpp-httplib-dev
# holds only the declarations of its Linux library, mingw-w64 has no package of it. The header comes
# from Debian's source package of the version of the machine's libcpp-httplib-dev, with Debian's
# patches, into CACHE/<version>. Done once per version for every build sharing CACHE; prints that folder.
#
#   windows-httplib.sh CACHE
#
# Fetched and checked as windows-sqlite.sh does: through a sources list and package lists of its own,
# the suite's Release file against the machine's Debian keys, the .dsc against the Release's source
# index, the tarballs against the .dsc (and once more by dpkg-source).
set -euo pipefail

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
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9  # another build may be fetching the same version
if [ ! -f "$out/httplib.h" ]; then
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
    (cd "$work" && "${apt[@]}" source --download-only "cpp-httplib=$version")
    # The .dsc's own signature is a maintainer's, whose key this machine need not have: dpkg-source's
    # warning about it goes to the log, the hashes above vouch for the files.
    dpkg-source -x "$work"/cpp-httplib_*.dsc "$work/source" >"$work/unpack.log" 2>&1 ||
        { cat "$work/unpack.log" >&2; exit 1; }
    # The whole library in one header, at the top of the source tree.
    grep -q 'CPPHTTPLIB_VERSION' "$work/source/httplib.h" ||
        { echo "windows-httplib: the source of cpp-httplib $version has no httplib.h" >&2; exit 1; }
    mkdir -p "$work/out"
    cp "$work/source/httplib.h" "$work/out/"
    rm -rf "$out"
    mv "$work/out" "$out"
fi
echo "$out"
