#!/usr/bin/env python3
# Counts the pixels of a frame the game dumped (a PNG of any row filter)
# in the box LEFT TOP RIGHT BOTTOM (right and bottom outside) whose red,
# green and blue add up to at least SUM. Prints the count.
# usage: FrameBright.py FRAME.png LEFT TOP RIGHT BOTTOM SUM
import struct, sys, zlib
def read(path):
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = {2: 3, 6: 4}[colour]
    raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line); prev = line
    return rows, bpp
rows, bpp = read(sys.argv[1])
l, t, r, b, s = map(int, sys.argv[2:7])
print(sum(1 for y in range(t, b) for x in range(l, r) if sum(rows[y][x * bpp:x * bpp + 3]) >= s))
