#!/usr/bin/env python3
# Counts pixels of window pictures (as WindowShot.py writes them) in the box
# of radius R round X Y: "lit" counts those brighter than black, "changed"
# those that differ between two pictures; "bright" counts those in the box
# LEFT TOP RIGHT BOTTOM (right and bottom outside) whose red, green and blue
# add up to at least SUM (text and pictures over a dark background). Prints
# the count.
# usage: ShotPixels.py lit A.png X Y R | ShotPixels.py changed A.png B.png X Y R |
#        ShotPixels.py bright A.png LEFT TOP RIGHT BOTTOM SUM
import struct
import sys
import zlib


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    rows = []
    for y in range(h):
        line = raw[y * (w * 3 + 1):(y + 1) * (w * 3 + 1)]
        if line[0] != 0:
            sys.exit("ShotPixels: only unfiltered rows, as WindowShot.py writes them")
        rows.append(line[1:])
    return w, h, rows


def box(w, h, x, y, r):
    for yy in range(max(0, y - r), min(h, y + r + 1)):
        for xx in range(max(0, x - r), min(w, x + r + 1)):
            yield xx, yy


if sys.argv[1] == "lit":
    w, h, rows = read(sys.argv[2])
    x, y, r = map(int, sys.argv[3:6])
    print(sum(1 for xx, yy in box(w, h, x, y, r) if sum(rows[yy][xx * 3:xx * 3 + 3]) > 24))
elif sys.argv[1] == "bright":
    w, h, rows = read(sys.argv[2])
    left, top, right, bottom, least = map(int, sys.argv[3:8])
    print(sum(1 for yy in range(max(0, top), min(h, bottom)) for xx in range(max(0, left), min(w, right))
              if sum(rows[yy][xx * 3:xx * 3 + 3]) >= least))
else:
    w, h, a = read(sys.argv[2])
    _, _, b = read(sys.argv[3])
    x, y, r = map(int, sys.argv[4:7])
    print(sum(1 for xx, yy in box(w, h, x, y, r) if a[yy][xx * 3:xx * 3 + 3] != b[yy][xx * 3:xx * 3 + 3]))
