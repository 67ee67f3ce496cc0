#!/usr/bin/env python3
# Counts pixels of window pictures (as WindowShot.py or the game's frame
# dumps write them) in the box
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


# Rows and columns past RIGHT and BOTTOM (pixels) are left out.
def read(path, right=1 << 30, bottom=1 << 30):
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
    used = min(w, right + 1) * 3
    prior = bytearray(used)
    for y in range(min(h, bottom + 1)):
        line = raw[y * (w * 3 + 1):y * (w * 3 + 1) + 1 + used]
        rows.append(unfilter(line[0], bytearray(line[1:]), prior))
        prior = rows[-1]
    return min(w, right + 1), len(rows), rows


# PNG's row filters (the game's frame dumps use them), 3 bytes a pixel.
def unfilter(kind, row, prior):
    if kind == 0:
        return row
    for i in range(len(row)):
        a = row[i - 3] if i >= 3 else 0
        b = prior[i]
        c = prior[i - 3] if i >= 3 else 0
        if kind == 1:
            p = a
        elif kind == 2:
            p = b
        elif kind == 3:
            p = (a + b) // 2
        elif kind == 4:
            e = a + b - c
            pa, pb, pc = abs(e - a), abs(e - b), abs(e - c)
            p = a if pa <= pb and pa <= pc else b if pb <= pc else c
        else:
            sys.exit("ShotPixels: a row of an unknown filter %d" % kind)
        row[i] = (row[i] + p) & 255
    return row


def box(w, h, x, y, r):
    for yy in range(max(0, y - r), min(h, y + r + 1)):
        for xx in range(max(0, x - r), min(w, x + r + 1)):
            yield xx, yy


if sys.argv[1] == "lit":
    x, y, r = map(int, sys.argv[3:6])
    w, h, rows = read(sys.argv[2], x + r, y + r)
    print(sum(1 for xx, yy in box(w, h, x, y, r) if sum(rows[yy][xx * 3:xx * 3 + 3]) > 24))
elif sys.argv[1] == "bright":
    left, top, right, bottom, least = map(int, sys.argv[3:8])
    w, h, rows = read(sys.argv[2], right, bottom)
    print(sum(1 for yy in range(max(0, top), min(h, bottom)) for xx in range(max(0, left), min(w, right))
              if sum(rows[yy][xx * 3:xx * 3 + 3]) >= least))
else:
    x, y, r = map(int, sys.argv[4:7])
    w, h, a = read(sys.argv[2], x + r, y + r)
    _, _, b = read(sys.argv[3], x + r, y + r)
    print(sum(1 for xx, yy in box(w, h, x, y, r) if a[yy][xx * 3:xx * 3 + 3] != b[yy][xx * 3:xx * 3 + 3]))
