#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs into fuzz/corpus/<target>/ (each file's layout is described at the
top of fuzz/<target>_fuzzer.cpp). The UBX seeds are short cuts of the receiver captures in tests/data/ubx/,
taken at frame boundaries. Run from anywhere; the seeds are committed, so this runs only to change them."""
import pathlib
import struct

here = pathlib.Path(__file__).resolve().parent
captures = here.parent.parent / "tests" / "data" / "ubx"


def u16(v): return struct.pack("<H", v)
def i32(v): return struct.pack("<i", v)
def u32(v): return struct.pack("<I", v)


def frame(cls, msg_id, payload):
    body = bytes([cls, msg_id]) + u16(len(payload)) + payload
    a = b = 0
    for byte in body:
        a = (a + byte) & 0xFF
        b = (b + a) & 0xFF
    return b"\xb5\x62" + body + bytes([a, b])


def frames(data):
    """(start, end, class, id) of every frame that passes its checksum."""
    found, i = [], 0
    while i + 8 <= len(data):
        if data[i] == 0xB5 and data[i + 1] == 0x62:
            length = data[i + 4] | data[i + 5] << 8
            end = i + 8 + length
            if end <= len(data) and frame(data[i + 2], data[i + 3], data[i + 6:end - 2]) == data[i:end]:
                found.append((i, end, data[i + 2], data[i + 3]))
                i = end
                continue
        i += 1
    return found


def cut(name, limit, first_message=None):
    """Bytes of the capture from its start (or from the first frame of first_message) up to the end of the
    last frame that keeps the cut within limit bytes, with whatever lies between the frames."""
    data = (captures / name).read_bytes()
    found = frames(data)
    start = 0
    if first_message:
        start = next(f[0] for f in found if (f[2], f[3]) == first_message)
    end = max(f[1] for f in found if f[0] >= start and f[1] - start <= limit)
    return data[start:end]


def write(target, name, content):
    folder = here / target
    folder.mkdir(exist_ok=True)
    (folder / name).write_bytes(content)


NAV_PVT, NAV_CLOCK, NAV_SAT = 0x07, 0x22, 0x35


def pvt(lat, lon, h_msl, valid=0x07, date=(2026, 12, 22, 8, 30, 15), nano=0):
    p = bytearray(92)
    year, month, day, hour, minute, sec = date
    p[4:6] = u16(year)
    p[6:11] = bytes([month, day, hour, minute, sec])
    p[11] = valid
    p[16:20] = i32(nano)
    p[24:28] = i32(lon)
    p[28:32] = i32(lat)
    p[36:40] = i32(h_msl)
    return bytes(p)


def clock(drift):
    return bytes(12) + i32(drift) + bytes(4)


def sat(blocks):
    p = bytearray(8)
    p[5] = len(blocks)
    for cno, elev, used in blocks:
        block = bytearray(12)
        block[2], block[3] = cno, elev & 0xFF
        block[8] = 0x08 if used else 0
        p += block
    return bytes(p)


# --- ubx_stream: settings byte (bit 0 decimal comma, bit 1 clock armed), then the stream
write("ubx_stream", "neo-m8n-start", b"\x00" + cut("gpsd-ublox-neo-m8n.ubx", 1200))
write("ubx_stream", "zed-f9r-sat48-sig-clock", b"\x02" + cut("gpsd-ublox-zed-f9r.ubx", 2000, (1, NAV_SAT)))
write("ubx_stream", "mixed-nmea-comma", b"\x01" + cut("pyubx2-pygpsdata-MIXED.ubx", 1200))
write("ubx_stream", "hostile-length-then-frame",
      b"\x00" + bytes.fromhex("b562 0107 ff7f") + frame(1, NAV_CLOCK, clock(-42)))

# --- solution_dump: split point byte, then the stream: whole epochs, an epoch cut at the end, a split inside a frame
write("solution_dump", "neo-m8n-start", b"\x80" + cut("gpsd-ublox-neo-m8n.ubx", 1200))
write("solution_dump", "zed-f9r-sat48", b"\x40" + cut("gpsd-ublox-zed-f9r.ubx", 2000, (1, NAV_SAT)))
write("solution_dump", "epoch-without-clock-or-sat",
      b"\x07" + frame(1, NAV_PVT, pvt(-899999999, -1, -12)) + frame(1, NAV_PVT, pvt(1, 1, 1, valid=0x03)))

# --- report_descriptor: raw descriptors
write("report_descriptor", "unit-unnumbered", bytes.fromhex(
    "0600ff 0901 a101 1500 26ff00 7508 9540 0901 8102 0901 b102 c0"))
write("report_descriptor", "unit-numbered", bytes.fromhex(
    "0600ff 0901 a101 1500 26ff00 7508 8501 953f 0901 8102 8502 953f 0901 b102 c0"))
write("report_descriptor", "push-pop-long-item", bytes.fromhex(
    "fe02 10aabb 7508 9502 a4 7510 9504 8102 b4 9102 9710000000 b102"))

# --- configuration_report: version, feature length, flags (bit 0 read fails, bit 1 comma), report
def layout1(freq, fraction, mask=0x47, model=2, current=0, fll=False, low_power=False, length=65):
    r = bytearray(length)
    r[1], r[2] = 1, 0x10
    r[3:7] = u32(fraction)
    r[7:11] = i32(freq)
    r[11:14] = bytes([mask, model, current])
    r[19], r[20] = int(fll), int(low_power)
    return bytes(r)


def layout0(freq, enabled=True):
    return bytes([0, 0, 0x10 if enabled else 0]) + i32(freq) + bytes(58)


write("configuration_report", "fw107-layout1", u16(0x0107) + u16(65) + b"\x00" + layout1(10000000, 1 << 31, fll=True))
write("configuration_report", "fw106-comma", u16(0x0106) + u16(65) + b"\x02" + layout1(25000, 123456789, low_power=True))
write("configuration_report", "fw104-layout0", u16(0x0104) + u16(65) + b"\x00" + layout0(1200000000))
write("configuration_report", "fw107-short-report", u16(0x0107) + u16(9) + b"\x00" + layout1(-1, 0xFFFFFFFF)[:9])
write("configuration_report", "fw200-refused", u16(0x0200) + u16(65) + b"\x00" + layout1(10000000, 0))
write("configuration_report", "read-fails", u16(0x0107) + u16(65) + b"\x01")
write("configuration_report", "no-feature-report", u16(0x0107) + u16(0) + b"\x00")

# --- input_report: declared length, flags, records (length + bytes; 0xFFFF tick, 0xFFFE failed read)
TICK, FAIL = u16(0xFFFF), u16(0xFFFE)


def stream_reports(stream, length=65, status=0x05):
    out = b""
    room = length - 3
    for at in range(0, len(stream), room):
        chunk = stream[at:at + room]
        report = bytes([0, status, 1]) + chunk + bytes(room - len(chunk))
        out += u16(len(report)) + report
    return out


epoch = frame(1, NAV_PVT, pvt(515000000, -1250000, 45000)) + frame(1, NAV_CLOCK, clock(17)) + \
    frame(1, NAV_SAT, sat([(40, 30, True), (35, 10, True), (20, -5, False)]))
write("input_report", "len65-epoch", u16(65) + b"\x00" + stream_reports(epoch) + TICK)
write("input_report", "len64-misaligned", u16(64) + b"\x01" + stream_reports(epoch[:120]) + TICK + FAIL + TICK)
write("input_report", "short-and-status-only",
      u16(65) + b"\x00" + u16(2) + b"\x00\x04" + u16(65) + bytes([0, 0x04, 0]) + bytes(62) + TICK + u16(0) + TICK)

# --- hidraw_input: flags (bit 0 numbered, bit 1 comma, bit 2 clock armed), declared length, records (one read each; 0xFFFF
# tick, 0xFFFE every later read fails)
def hidraw_reads(stream, length=65, numbered=False, status=0x05):
    out = b""
    room = length - 3
    for at in range(0, len(stream), room):
        chunk = stream[at:at + room]
        read = (b"\x01" if numbered else b"") + bytes([status, 1]) + chunk + bytes(room - len(chunk))
        out += u16(len(read)) + read
    return out


write("hidraw_input", "unnumbered-epoch-clock-armed", b"\x04" + u16(65) + hidraw_reads(epoch) + TICK)
write("hidraw_input", "numbered-comma", b"\x03" + u16(64) + hidraw_reads(epoch[:150], 64, True) + TICK)
write("hidraw_input", "short-reads-then-gone", b"\x00" + u16(65) + u16(1) + b"\x04" + u16(2) + b"\x04\x01" + TICK +
      FAIL + TICK + TICK)

# --- frequency_text: version, flags (bit 0 comma, bit 1 Enter), the text typed
for name, version, flags, text in [
        ("fw107-plain", 0x0107, 0, "10000000"),
        ("fw107-comma-fraction", 0x0107, 1, "10000000,25"),
        ("fw107-enter-exponent", 0x0107, 2, " 1.5e6 "),
        ("fw107-near-limit", 0x0107, 0, "1600000000.9999"),
        ("fw107-point-under-comma", 0x0107, 1, "10.000.000"),
        ("fw104-whole", 0x0104, 2, "1200000000"),
        ("fw104-fraction-refused", 0x0104, 0, "12.5"),
        ("fw200-refused", 0x0200, 0, "10000000")]:
    write("frequency_text", name, u16(version) + bytes([flags]) + text.encode("latin-1"))


# --- link_url: version, flags (bit 0 comma), status, serial (count + 3 bytes each), typed text, messages
def chars(text):
    return bytes([len(text)]) + b"".join(struct.pack("<I", ord(c))[:3] for c in text)


def typed(text):
    return bytes([len(text)]) + text.encode("latin-1")


def messages(*items):
    return b"".join(bytes([msg_id]) + u16(len(p)) + p for msg_id, p in items)


write("link_url", "fw107-position", u16(0x0107) + b"\x00\x05" + chars("TV0001") + typed("10000000") +
      messages((NAV_PVT, pvt(515000000, -1250000, 45000)), (NAV_CLOCK, clock(-3)),
               (NAV_SAT, sat([(45, 60, True), (30, 20, True)]))))
write("link_url", "fw107-markup-serial-comma", u16(0x0107) + b"\x01\x04" + chars("<b>&sn=1 #ü\r\n") +
      typed("1,5&fw=9?x") + messages((NAV_PVT, pvt(-899999999, 1800000000, -420000))))
write("link_url", "fw104-no-position", u16(0x0104) + b"\x00\x00" + chars("Ń\U0001F600") + typed(""))

# --- unit_strings: flags (bit 0 raw UTF-16LE), hand-over length, then serial, manufacturer, product
def raw(code_units):
    data = b"".join(u16(c) for c in code_units)
    return bytes([len(data)]) + data


write("unit_strings", "raw-plain", b"\x01" + u16(100) + raw(map(ord, "TV0001")) + raw(map(ord, "Maker")) +
      raw(map(ord, "KSQ-5528")))
write("unit_strings", "raw-surrogates-controls", b"\x01" + u16(100) +
      raw([0xD800, ord("A"), 0x0143, 0xDC00]) + raw(map(ord, "a\r\nb\tc\x07")) + raw([0xD83D, 0xDE00]) + b"\x05abc")
write("unit_strings", "chars-beyond-bmp", b"\x00" + u16(7) + chars("Ń\U0001F600C") +
      bytes([2]) + b"\x00\xd8\x00" + b"\x00\x00\x11" + chars("<i>x</i>\x00y"))
write("unit_strings", "chars-long", b"\x00" + u16(0) + chars("S" * 60) + chars("M" * 3) + chars(""))

# --- monitor_request: method (0 GET, 1 HEAD, 2 POST, else a count and that much method text), flags (bit 0
# a body announced), then the target
write("monitor_request", "get-metrics", b"\x00\x00/metrics")
write("monitor_request", "head-landing", b"\x01\x00/")
write("monitor_request", "history-json", b"\x00\x00/api/history?serial=TV%22%3C1%3E&since=1709164790&until=1709164800")
write("monitor_request", "history-csv-plus", b"\x00\x00/api/history?serial=a+b&since=0&format=csv")
write("monitor_request", "history-bad-escape", b"\x00\x00/api/history?serial=%4&since=0")
write("monitor_request", "post-with-body", b"\x02\x01/api/units")
write("monitor_request", "odd-method", b"\x09\x05BREW\x00\x00/metrics?x=1&x=2")

# --- store: mode (0 rows, 1 rows then cut, otherwise the file), then for rows the schema version, the cut
# length in 16 bytes, the clock (ms after 2026-12-01) and rows: table, NULL bits, unit id, values
def i64(v): return struct.pack("<q", v)


def row(table, unit, *values, nulls=0, serial=None, kind=None):
    data = bytes([table, nulls, unit])
    if serial is not None:
        data += bytes([len(serial)]) + serial
    if kind is not None:
        data += i64(values[0]) + bytes([kind]) + b"".join(i64(v) for v in values[1:])
    else:
        data += b"".join(i64(v) for v in values)
    return data


DAY_ONE = 1796083200000
LOW, HIGH = -(1 << 63), (1 << 63) - 1
serial = "TV0001".encode("utf-16-le")
sound = (row(0, 1, serial=serial) +
         b"".join(row(1, 1, DAY_ONE + s * 1000, 7, 9, 420, 42000, 473769000, 85417000, 408000, 10000000000, 12)
                  for s in range(4)) +
         row(2, 1, DAY_ONE, 4, 4, 0, 0, 4, 9, 36, 9, 4, 420, 1680, 420, 4, 42000, 168000, 42000) +
         row(3, 1, DAY_ONE, 4, 4, 0, 0, 4, 9, 36, 9, 4, 420, 1680, 420, 4, 42000, 168000, 42000) +
         row(4, 1, DAY_ONE + 1000, 2, 0, 1, 0, DAY_ONE + 1000, kind=2) +
         row(4, 1, DAY_ONE + 3000, 3, 2000, 1, 2000, DAY_ONE + 3000, kind=3) +
         row(5, 1, 7, 135, DAY_ONE))
write("store", "sound", b"\x00" + i32(2) + u16(0) + u32(5000) + sound)
write("store", "schema-1", b"\x00" + i32(1) + u16(0) + u32(5000) + row(0, 1, serial=serial) +
      row(5, 1, 7, 135, DAY_ONE + 86400000))
write("store", "hostile-times", b"\x00" + i32(2) + u16(0) + u32(5000) + row(0, 1, serial=serial) +
      row(1, 1, HIGH, 7, 9, HIGH, LOW, 0, 0, 0, 0, 0) + row(1, 1, -5000, 7, 300, 0, 0, 0, 0, 0, 0, 0) +
      row(2, 1, HIGH - 1000, 60, 60, 0, 0, 60, 0, HIGH, 9, 60, LOW, HIGH, HIGH, 0, 0, 0, 0) +
      row(3, 1, LOW + 5, 600, 600, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0) +
      row(4, 1, DAY_ONE, LOW, HIGH, HIGH, LOW, kind=2) + row(4, 1, DAY_ONE + 1000, -1, 1, -1, DAY_ONE, kind=3) +
      row(4, 1, DAY_ONE, 0, 1, 0, DAY_ONE, kind=13) + row(5, 1, 7, 135, LOW))
write("store", "negative-version", b"\x00" + i32(-1) + u16(0) + u32(0) + sound)
write("store", "newer-version", b"\x00" + i32(99) + u16(0) + u32(0) + sound)
write("store", "cut-short", b"\x01" + i32(2) + u16(100) + u32(0) + sound)
write("store", "garbage", b"\x02" + b"SQLite format 3\x00" + bytes(range(256)) * 4)
