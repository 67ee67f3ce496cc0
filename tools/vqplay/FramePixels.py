#!/usr/bin/env python3
# Counts the pixels of a frame (a PNG of 8-bit RGB, any row filters, as
# vqplay's --png-at writes it) inside the box LEFT TOP RIGHT BOTTOM (right
# and bottom outside) whose colour lies within TOLERANCE (per channel) of
# RRGGBB. Prints the count.
# usage: FramePixels.py FRAME.png LEFT TOP RIGHT BOTTOM RRGGBB TOLERANCE
import struct
import sys
import zlib


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("FramePixels: %s is not a PNG" % path)
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 2:
                sys.exit("FramePixels: only 8-bit RGB frames")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * 3
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up = prev[i]
            corner = prev[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, corner)) & 255
        rows.append(line)
        prev = line
    return w, h, rows


w, h, rows = read(sys.argv[1])
left, top, right, bottom = (int(v) for v in sys.argv[2:6])
want = [int(sys.argv[6][i:i + 2], 16) for i in (0, 2, 4)]
tolerance = int(sys.argv[7])
count = 0
for y in range(max(0, top), min(h, bottom)):
    for x in range(max(0, left), min(w, right)):
        px = rows[y][x * 3:x * 3 + 3]
        if all(abs(px[i] - want[i]) <= tolerance for i in range(3)):
            count += 1
print(count)
