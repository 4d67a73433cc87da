#!/bin/bash
# End-to-end check of the Linux platform layer through a real kernel USB stack. Opt-in: not part of the
# CTest run. A QEMU guest running a stock Debian kernel enumerates an emulated unit (emulated_unit.cpp)
# with its own xhci, usbhid and hidraw drivers; a check program in the guest (guest_check.cpp) drives
# platform::LinuxPlatform against it, once with unnumbered and once with numbered reports.
#
#   tests/e2e-usb/run.sh [build directory]
#
# Missing packages are installed when run as root (qemu-system-x86, libusbredirparser-dev,
# busybox-static, cpio, libhidapi-dev, pkg-config); otherwise the check is skipped with status 77. The
# guest kernel package is downloaded once into $TEMPRAVOX_E2E_CACHE (default /var/tmp/tempravox-e2e-usb).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${1:-$repo/build-e2e-usb}
cache=${TEMPRAVOX_E2E_CACHE:-/var/tmp/tempravox-e2e-usb}
work=$(mktemp -d)
unit_pid=
cleanup() {
    if [ -n "$unit_pid" ]; then kill "$unit_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# --- packages ---
packages=(qemu-system-x86 libusbredirparser-dev busybox-static cpio libhidapi-dev pkg-config python3)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "e2e-usb: skipped, missing packages: ${missing[*]}"
        exit 77
    fi
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# --- guest kernel: the generic flavour (the cloud one has no USB) ---
kernel_package=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/ {print $2; exit}')
kernel_dir=$cache/$kernel_package
modules=(usb-common usbcore xhci-hcd xhci-pci hid usbhid hid-generic)
if [ ! -f "$kernel_dir/vmlinux" ]; then
    mkdir -p "$kernel_dir"
    (cd "$cache" && apt-get download -qq "$kernel_package")
    deb=$(ls "$cache/${kernel_package}"_*.deb | head -n 1)
    dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$kernel_dir" --wildcards './boot/vmlinuz-*' \
        './lib/modules/*/kernel/drivers/usb/common/usb-common.ko' \
        './lib/modules/*/kernel/drivers/usb/core/usbcore.ko' \
        './lib/modules/*/kernel/drivers/usb/host/xhci-hcd.ko' \
        './lib/modules/*/kernel/drivers/usb/host/xhci-pci.ko' \
        './lib/modules/*/kernel/drivers/hid/hid.ko' \
        './lib/modules/*/kernel/drivers/hid/usbhid/usbhid.ko' \
        './lib/modules/*/kernel/drivers/hid/hid-generic.ko'
    # The uncompressed ELF boots through QEMU's PVH entry, about twice as fast as the bzImage.
    python3 - "$kernel_dir"/boot/vmlinuz-* "$kernel_dir/vmlinux" <<'PY'
import lzma, sys
image = open(sys.argv[1], 'rb').read()
start = image.find(b'\xfd7zXZ\x00')
if start < 0:
    sys.exit('no xz payload in the kernel image')
open(sys.argv[2], 'wb').write(lzma.LZMADecompressor().decompress(image[start:]))
PY
    rm -f "$deb"
fi

# --- programs ---
cmake -S "$repo" -B "$build" -G Ninja -DTEMPRAVOX_BUILD_GUI=OFF -DTEMPRAVOX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target tempravox_core tempravox_platform_linux -j2 >/dev/null
g++ -std=c++20 -O2 -I"$repo/src" -I"$build/src/generated" "$here/guest_check.cpp" \
    "$build/src/platform/linux/libtempravox_platform_linux.a" "$build/src/libtempravox_core.a" \
    $(pkg-config --libs hidapi-hidraw) -static-libstdc++ -static-libgcc -o "$work/guest_check"
g++ -std=c++20 -O2 "$here/emulated_unit.cpp" $(pkg-config --cflags --libs libusbredirparser-0.5) \
    -o "$work/emulated_unit"

# --- initramfs: busybox, the modules, the check program and the libraries it loads ---
root=$work/root
mkdir -p "$root"/{bin,dev,proc,sys,modules}
cp /bin/busybox "$root/bin/"
for applet in sh mount insmod sleep poweroff; do ln -s busybox "$root/bin/$applet"; done
for m in "${modules[@]}"; do find "$kernel_dir/lib/modules" -name "$m.ko" -exec cp {} "$root/modules/" \; ; done
cp "$work/guest_check" "$root/bin/"
for lib in $(ldd "$work/guest_check" | awk '/=>/ {print $3} /^\t\/lib/ {print $1}'); do
    cp --parents -L "$lib" "$root"
done
# The UTF-8 character type that the platform converts hidapi's strings under.
cp -r --parents /usr/lib/locale/C.utf8 "$root"
cat > "$root/init" <<INIT
#!/bin/sh
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for m in ${modules[*]}; do insmod /modules/\$m.ko; done
i=0
while [ ! -e /dev/hidraw0 ] && [ \$i -lt 200 ]; do sleep 0.05; i=\$((i + 1)); done
if [ "\$E2E_MODE" = numbered ]; then /bin/guest_check --numbered; else /bin/guest_check; fi
poweroff -f
INIT
chmod +x "$root/init"
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) > "$work/initrd.cpio.gz"

# --- runs ---
status=0
for mode in unnumbered numbered; do
    socket=$work/usbredir-$mode.sock
    unit_flag=
    [ "$mode" = numbered ] && unit_flag=--numbered
    "$work/emulated_unit" "$socket" $unit_flag 2>"$work/unit-$mode.log" &
    unit_pid=$!
    for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.05; done
    started=$(date +%s%N)
    timeout 180 qemu-system-x86_64 -accel tcg -m 256 -smp 1 -nodefaults -display none -serial stdio -no-reboot \
        -kernel "$kernel_dir/vmlinux" -initrd "$work/initrd.cpio.gz" \
        -append "console=ttyS0 panic=-1 loglevel=4 E2E_MODE=$mode" \
        -device qemu-xhci,id=xhci -chardev "socket,id=usbredir0,path=$socket" \
        -device usb-redir,chardev=usbredir0,bus=xhci.0 >"$work/console-$mode.log" 2>&1 || true
    kill "$unit_pid" 2>/dev/null || true
    wait "$unit_pid" 2>/dev/null || true
    unit_pid=
    echo "== $mode reports (guest run $(( ($(date +%s%N) - started) / 1000000 )) ms)"
    grep -a '^E2E ' "$work/console-$mode.log" | tr -d '\r' || true
    if ! grep -aq '^E2E RESULT ok' "$work/console-$mode.log"; then
        status=1
        echo "-- console --"; tr -d '\r' <"$work/console-$mode.log" | tail -n 40
        echo "-- unit --"; tail -n 20 "$work/unit-$mode.log"
    fi
done
exit $status
