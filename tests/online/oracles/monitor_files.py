"""Independent reading of the monitor files, for the online tests.

  monitor_files.py id NAME "YYYY MM DD hh mm ss zzz"   -> the monitor id
  monitor_files.py request FILE                         -> one line per entry: port tag kind channel flag
  monitor_files.py data FILE                            -> one line per item: port tag kind channel n, then
                                                           the values (kinds 5, 9) as floats and the times
"""
import struct
import sys

KEY_BYTES = 230400


def keystream():
    state = 0x4D4F4E49
    out = bytearray(KEY_BYTES)
    for i in range(KEY_BYTES):
        state ^= (state << 13) & 0xFFFFFFFF
        state ^= state >> 17
        state ^= (state << 5) & 0xFFFFFFFF
        out[i] = state >> 24
    return out


def unscramble(data, counter):
    key = keystream()
    start = counter % KEY_BYTES
    return bytes(b ^ key[(start + i) % KEY_BYTES] for i, b in enumerate(data))


def monitor_id(name, stamp):
    y, mo, d, h, mi, s, ms = (int(x) for x in stamp.split())
    text = name[:16] + "%04d%02d%02d%02d%02d%02d%03d" % (y, mo, d, h, mi, s, ms)
    a = [0 if i % len(text) == 0 else ord(text[i % len(text) - 1]) for i in range(81)]
    mix = [(6, 75, 0xF9), (2, 32, 0x07), (0, 16, 0x2A), (32, 6, 0xD6), (76, 62, 0x7C), (56, 13, 0x89),
           (3, 24, 0xE2), (43, 51, 0x11), (80, 71, 0x67), (11, 80, 0x09), (80, 1, 0x89), (38, 29, 0x21),
           (22, 30, 0xAB), (62, 21, 0x3D), (73, 46, 0x65)]
    return "".join("%x" % (a[x] ^ a[y] ^ c) for x, y, c in mix)


def request(path):
    raw = open(path, "rb").read()
    counter, = struct.unpack_from("<I", raw, 0)
    n, = struct.unpack_from("<h", struct.pack("<H", struct.unpack_from("<H", raw, 4)[0] ^ 0x3E71))
    body = unscramble(raw[6:6 + 10 * n], counter)
    for k in range(n):
        print(*struct.unpack_from("<ihBhB", body, 10 * k))


def data(path):
    raw = open(path, "rb").read()
    counter, masked = struct.unpack_from("<II", raw, 0)
    length = masked ^ 0x6B2A3E71
    block = unscramble(raw[8:8 + length], counter)
    p = 0
    while p + 13 <= length:
        port, tag, kind, channel, n = struct.unpack_from("<ihBhi", block, p)
        values = struct.unpack_from("<%df" % n, block, p + 13)
        times = struct.unpack_from("<%dd" % n, block, p + 13 + 4 * n)
        print(port, tag, kind, channel, n, *("%g" % v for v in values), *("%.9f" % t for t in times))
        p += 13 + 12 * n


if __name__ == "__main__":
    if sys.argv[1] == "id":
        print(monitor_id(sys.argv[2], sys.argv[3]))
    elif sys.argv[1] == "request":
        request(sys.argv[2])
    else:
        data(sys.argv[2])
