#!/usr/bin/env bash
# Installs what one use of the source tree needs on Debian 12, and nothing more:
#   scripts/install-deps.sh run       building and running the programs (the default)
#   scripts/install-deps.sh package   that, and building and checking the Debian package
#   scripts/install-deps.sh test      all of the above, and everything the tests, the sanitizer and fuzz
#                                     runs and the Windows build need
#   scripts/install-deps.sh ci        that, and what CI needs to run it as a user without privileges
#                                     (sudo, for the package check) and to check the packages in a
#                                     fresh Debian root (debootstrap)
# Does nothing (and asks for no password) when all of it is installed already. Installs nothing that
# starts a service: the daemons some tests run (promtool, node_exporter, chronyd) are unpacked from their
# Debian packages into a cache by tests/test-tools/fetch.sh when those tests run, never installed.
set -euo pipefail
use=${1:-run}
run=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libgl-dev libhidapi-dev libsystemd-dev libudev-dev libcli11-dev nlohmann-json3-dev
    libsqlite3-dev libcpp-httplib-dev libmicrohttpd-dev libgnutls28-dev libcrypt-dev libyaml-cpp-dev
    # Qt's CMake package looks for it (for Qt6::GuiPrivate, which nothing here uses) and says "Could
    # NOT find XKB" at every configure without it.
    libxkbcommon-dev
    fonts-liberation fonts-dejavu-core
)
# CPack's dependency scan (dpkg-shlibdeps, file), the package's checks, its window started under Xvfb.
package=(
    dpkg-dev file lintian desktop-file-utils appstream systemd
    xvfb xauth xdotool x11-utils
)
# Benchmarks and tests; the window tests' locales and session bus mock; the accessibility test's AT-SPI
# bus; chronyd's libraries (the daemon itself is unpacked, see above); the sanitizer and fuzz builds
# (clang); the end-to-end tests' QEMU guest around simulated units on usb-redir; the Windows build
# (mingw-w64, GoogleTest's sources, Wine, NSIS); the web console's browser test (headless chromium driven
# by chromium-driver from python3-selenium).
test=(
    git tcl libgtest-dev libgmock-dev libbenchmark-dev openssl
    locales dbus-daemon dbus-bin python3-dbusmock python3-pyatspi at-spi2-core
    libcap2 libedit2 libgnutls30 libnettle8 libseccomp2
    clang libclang-rt-14-dev llvm
    qemu-system-x86 libusbredirparser-dev busybox-static cpio python3
    g++-mingw-w64-x86-64-posix googletest wine wine64 nsis
    chromium chromium-driver python3-selenium
)
ci=(sudo debootstrap)
case $use in
    run) packages=("${run[@]}") ;;
    package) packages=("${run[@]}" "${package[@]}") ;;
    test) packages=("${run[@]}" "${package[@]}" "${test[@]}") ;;
    ci) packages=("${run[@]}" "${package[@]}" "${test[@]}" "${ci[@]}") ;;
    *) echo "usage: scripts/install-deps.sh [run|package|test|ci]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
# Through env, so that the setting survives sudo's cleaned environment.
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
