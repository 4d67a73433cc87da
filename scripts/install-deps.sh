#!/usr/bin/env bash
# Installs what building, running, testing and packaging the utility needs on Debian 12. Does nothing
# (and asks for no password) when all of it is installed already.
# The end-to-end tests boot a QEMU guest (qemu-system-x86, busybox-static, cpio) around simulated
# units on usb-redir (libusbredirparser-dev). The Windows build needs mingw-w64, GoogleTest's sources,
# Wine and NSIS.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config git file
    qt6-base-dev libgl-dev libhidapi-dev libsystemd-dev libudev-dev libcli11-dev nlohmann-json3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-liberation fonts-dejavu-core locales
    xvfb xauth xdotool x11-utils
    dbus-daemon python3-dbusmock
    lintian desktop-file-utils appstream
    prometheus
    clang libclang-rt-14-dev llvm
    qemu-system-x86 libusbredirparser-dev busybox-static cpio python3
    g++-mingw-w64-x86-64-posix googletest wine wine64 nsis
)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$package")
done
[ ${#missing[@]} -gt 0 ] || exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
# Through env, so that the setting survives sudo's cleaned environment.
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
