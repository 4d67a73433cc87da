#!/usr/bin/env python3
"""make_ico.py OUTPUT.ico IMAGE.png...: the PNG images of the program icon, one per size, as one
Windows icon file whose entries are those PNG images (as Windows reads them since Vista)."""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG image")
    return struct.unpack(">II", data[16:24])


def main(output, images):
    entries = []
    for path in images:
        with open(path, "rb") as file:
            data = file.read()
        width, height = png_size(data)
        if width > 256 or height > 256:
            raise ValueError(f"{path}: an icon entry is at most 256 pixels wide and high")
        entries.append((width, height, data))
    entries.sort(key=lambda entry: entry[0])
    header = struct.pack("<HHH", 0, 1, len(entries))  # ICONDIR: an icon of that many images
    offset = len(header) + 16 * len(entries)
    directory = b""
    for width, height, data in entries:
        # ICONDIRENTRY; 0 stands for 256 pixels.
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(output, "wb") as file:
        file.write(header + directory + b"".join(data for _, _, data in entries))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: make_ico.py OUTPUT.ico IMAGE.png...")
    main(sys.argv[1], sys.argv[2:])
