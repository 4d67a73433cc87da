#!/usr/bin/env bash
# Builds libmicrohttpd for the Windows cross build, which mingw-w64 has no package of: a static library
# from Debian's source package of the version of the machine's libmicrohttpd-dev, with Debian's patches,
# into CACHE/<version> (include/ and lib/). Without TLS: mingw-w64 has no GnuTLS. Done once per version
# for every build sharing CACHE; prints that folder.
#
#   windows-microhttpd.sh CACHE
#
# Fetched and checked as debian-source.sh says.
set -euo pipefail
# shellcheck source=cmake/debian-source.sh
. "$(dirname "$0")/debian-source.sh"

cache=$1
if ! version=$(dpkg-query -W -f='${Version}' libmicrohttpd-dev 2>/dev/null) || [ -z "$version" ]; then
    echo "windows-microhttpd: libmicrohttpd-dev is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
for need in apt-get:apt dpkg-source:dpkg-dev make:make x86_64-w64-mingw32-gcc:gcc-mingw-w64-x86-64 flock:util-linux; do
    command -v "${need%%:*}" >/dev/null ||
        { echo "windows-microhttpd: ${need%%:*} is missing (Debian package ${need#*:})" >&2; exit 1; }
done
out=$cache/$version
# Made already: read only, so that a cache another user made serves too.
if [ -f "$out/lib/libmicrohttpd.a" ] && [ -f "$out/include/microhttpd.h" ]; then
    echo "$out"
    exit 0
fi
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9  # another build may be making the same version
if [ ! -f "$out/lib/libmicrohttpd.a" ] || [ ! -f "$out/include/microhttpd.h" ]; then
    work=$(mktemp -d "$cache/work.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    UnpackDebianSource libmicrohttpd "$version" "$work"
    mkdir "$work/build"
    if ! (cd "$work/build" &&
            ../source/configure --host=x86_64-w64-mingw32 --prefix="$work/out" --enable-static --disable-shared \
                --disable-https --disable-doc --disable-examples --disable-curl --disable-nls \
                --disable-postprocessor --enable-messages &&
            make -j4 -C src/microhttpd && make -C src/microhttpd install && make -C src/include install) \
            >"$work/build.log" 2>&1; then
        tail -n 40 "$work/build.log" >&2
        exit 1
    fi
    rm -rf "$out"
    mv "$work/out" "$out"
fi
echo "$out"
