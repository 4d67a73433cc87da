#!/bin/bash
# Sets up the end-to-end test's guest: the stock Debian kernel (downloaded once into CACHE), its USB and
# HID modules, busybox, the guest programs with the libraries they load, and the steps of every run in
# runs/, packed into WORK/initrd.cpio.gz. Exits 77 when QEMU is not installed.
#
#   prepare.sh CACHE WORK GUEST_PROGRAM...
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=$1
work=$2
shift 2

if ! command -v qemu-system-x86_64 >/dev/null; then
    echo "e2e-usb: skipped: qemu-system-x86_64 is not installed (scripts/install-deps.sh installs it)"
    exit 77
fi
if ! why=$(qemu-system-x86_64 -version 2>&1); then
    echo "e2e-usb: skipped: QEMU cannot run here: $why"
    exit 77
fi
for tool in busybox cpio python3 apt-get dpkg-deb; do
    [ -x "/bin/$tool" ] || command -v "$tool" >/dev/null || { echo "e2e-usb: $tool is missing"; exit 1; }
done

# --- guest kernel: the generic flavour (the cloud one has no USB) ---
kernel_package=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/ {print $2; exit}')
kernel_dir=$cache/$kernel_package
modules=(usb-common usbcore xhci-hcd xhci-pci hid usbhid hid-generic)
if [ -z "$kernel_package" ]; then
    echo "e2e-usb: apt knows no linux-image-amd64: its package lists are missing (apt-get update)"
    exit 1
fi
# Fetched already (vmlinux comes last): read only, so that a cache another user made serves too.
if [ ! -f "$kernel_dir/vmlinux" ]; then
    mkdir -p "$cache"
    exec 9>"$cache/.lock"
    flock 9  # another build's test may be fetching the same kernel
fi
if [ ! -f "$kernel_dir/vmlinux" ]; then
    mkdir -p "$kernel_dir"
    sandbox=()
    [ "$(id -u)" -ne 0 ] || sandbox=(-o APT::Sandbox::User=root)  # _apt may not write into the cache
    (cd "$cache" && apt-get download -qq "${sandbox[@]}" "$kernel_package")
    deb=$(ls "$cache/${kernel_package}"_*.deb | head -n 1)
    patterns=('./boot/vmlinuz-*')
    for m in "${modules[@]}"; do patterns+=("./lib/modules/*/$m.ko"); done
    dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$kernel_dir" --wildcards "${patterns[@]}"
    # The uncompressed ELF boots through QEMU's PVH entry, about twice as fast as the bzImage.
    python3 - "$kernel_dir"/boot/vmlinuz-* "$kernel_dir/vmlinux.part" <<'PY'
import lzma, sys
image = open(sys.argv[1], 'rb').read()
start = image.find(b'\xfd7zXZ\x00')
if start < 0:
    sys.exit('no xz payload in the kernel image')
open(sys.argv[2], 'wb').write(lzma.LZMADecompressor().decompress(image[start:]))
PY
    mv "$kernel_dir/vmlinux.part" "$kernel_dir/vmlinux"
    rm -f "$deb"
fi
ln -sfn "$kernel_dir/vmlinux" "$work/vmlinux"

# --- initramfs ---
root=$work/root
rm -rf "$root"
mkdir -p "$root"/{bin,dev,proc,sys,modules,e2e,tmp}
busybox=$(command -v busybox)
cp "$busybox" "$root/bin/busybox"
for applet in sh mount insmod sleep poweroff ls grep tr chmod cat; do ln -s busybox "$root/bin/$applet"; done
for m in "${modules[@]}"; do find "$kernel_dir/lib/modules" -name "$m.ko" -exec cp {} "$root/modules/" \; ; done
for program in "$@"; do
    # Without their debug sections: the guest unpacks the initramfs into its 256 MiB of memory.
    objcopy --strip-debug "$program" "$root/bin/$(basename "$program")"
    for lib in $(ldd "$program" | awk '/=>/ {print $3} /^\t\/lib/ {print $1}'); do
        cp --parents -L "$lib" "$root"
    done
done
# The UTF-8 character type that the platform converts hidapi's strings under.
cp -r --parents /usr/lib/locale/C.utf8 "$root"
for run in "$here"/runs/*.run; do
    name=$(basename "$run" .run)
    # shellcheck source=/dev/null
    (source "$run"; printf '%s\n' "${steps[@]}") > "$root/e2e/$name.steps"
done
cat > "$root/init" <<INIT
#!/bin/sh
# E2E_RUN and E2E_NODES come from the kernel command line.
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for m in ${modules[*]}; do insmod /modules/\$m.ko; done
i=0
while [ "\$(ls /dev | grep -c '^hidraw')" -lt "\$E2E_NODES" ] && [ \$i -lt 400 ]; do sleep 0.05; i=\$((i + 1)); done
echo "E2E INFO hidraw nodes: \$(ls /dev | grep '^hidraw' | tr '\n' ' ')"
n=0
while read -r step; do
    n=\$((n + 1))
    echo "E2E STEP \$n: \$step"
    /bin/sh -c "\$step" </dev/null
    echo "E2E STEP \$n exit \$?"
done < /e2e/\$E2E_RUN.steps
echo "E2E DONE"
poweroff -f
INIT
chmod +x "$root/init"
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) > "$work/initrd.cpio.gz.part"
mv "$work/initrd.cpio.gz.part" "$work/initrd.cpio.gz"
echo "e2e-usb: guest ready ($kernel_package, $(du -k "$work/initrd.cpio.gz" | cut -f1) KiB initrd)"
