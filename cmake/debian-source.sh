# shellcheck shell=bash
# Sourced by the scripts that take a library for the Windows cross build from Debian's own source
# package (windows-sqlite.sh, windows-httplib.sh): UnpackDebianSource SOURCE VERSION WORK unpacks SOURCE at
# VERSION, with Debian's patches, into WORK/source.
#
# apt fetches the package through a sources list of its own and lists of its own, so the machine's apt
# configuration is left as it is. What it fetches is checked as for any package: the suite's Release
# file against the machine's Debian keys, the .dsc against the Release's source index, the tarballs
# against the .dsc (and once more by dpkg-source).
UnpackDebianSource() {
    local source=$1 version=$2 work=$3 codename
    # shellcheck source=/dev/null
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    # The +debNNuN versions are in the security and updates suites.
    cat > "$work/sources.list" <<LIST
deb-src http://deb.debian.org/debian $codename main
deb-src http://deb.debian.org/debian $codename-updates main
deb-src http://deb.debian.org/debian-security $codename-security main
LIST
    mkdir -p "$work/lists/partial"
    local apt=(apt-get -qq -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
               -o Dir::State::Lists="$work/lists")
    [ "$(id -u)" -ne 0 ] || apt+=(-o APT::Sandbox::User=root)  # _apt may not write into the cache
    "${apt[@]}" update
    (cd "$work" && "${apt[@]}" source --download-only "$source=$version")
    # The .dsc's own signature is a maintainer's, whose key this machine need not have: dpkg-source's
    # warning about it goes to the log, the hashes above vouch for the files.
    dpkg-source -x "$work/${source}_"*.dsc "$work/source" >"$work/unpack.log" 2>&1 ||
        { cat "$work/unpack.log" >&2; return 1; }
}
