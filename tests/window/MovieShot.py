#!/usr/bin/env python3
# Whether a window picture (as WindowShot.py writes it) taken during a movie
# shows what the game dumped (VQ_FRAME_DUMP): the 640 x 480 cutscene display
# is drawn stretched over the window, the kit's test card of 640 x 292 at its
# middle, its frame number as a band of 12 cells along the card's top. The
# picture's number is read, the dumped frame showing the same number found
# (newest first) and the two compared at the display's centre. Prints
# "frame K matches NAME: N of M centre pixels" and exits 0, else names why
# and exits 1.
# usage: MovieShot.py SHOT.png DUMPDIR
import os
import struct
import sys
import zlib

W, H, TOP, ROWS, CELLS = 640, 480, 94, 292, 12
BAND_Y = TOP + ROWS // 4 // 2
CENTRE = [(x, y) for y in range(230, 251, 2) for x in range(280, 361, 4)]
TOLERANCE = 24


def chunks(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("MovieShot: %s is not a PNG" % path)
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IHDR":
            w, h = struct.unpack(">II", data[pos + 8:pos + 16])
        elif kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + n]
        pos += 12 + n
    return w, h, idat


def rows_of(path, last):
    """The RGB rows 0..last of an 8-bit RGB PNG, any filters."""
    w, h, idat = chunks(path)
    raw = zlib.decompress(idat)
    stride = w * 3
    rows, prev = [], bytearray(stride)
    for y in range(min(h, last + 1)):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif kind in (1, 3, 4):
            for i in range(stride):
                left = line[i - 3] if i >= 3 else 0
                up = prev[i]
                if kind == 1:
                    line[i] = (line[i] + left) & 255
                elif kind == 3:
                    line[i] = (line[i] + (left + up) // 2) & 255
                else:
                    corner = prev[i - 3] if i >= 3 else 0
                    p = left + up - corner
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                    pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                    line[i] = (line[i] + pred) & 255
        rows.append(line)
        prev = line
    return w, h, rows


def band(pixel):
    """The card's number through pixel(x, y) in display coordinates; None
    when the display shows no card (its rows above the card are black)."""
    if any(sum(pixel(x, y)) > 24 for y in (10, 50, TOP - 6) for x in range(0, W, 40)):
        return None
    # The card's bars fill its rows below the band: a black display is none.
    if not any(sum(pixel(x, TOP + ROWS - 8)) > 96 for x in range(0, W, 40)):
        return None
    number = 0
    for cell in range(CELLS):
        level = sum(pixel((cell * W + W // 2) // CELLS, BAND_Y)) // 3
        if level > 160:
            number |= 1 << cell
        elif level > 96:
            return None
    return number


sw, sh, srows = rows_of(sys.argv[1], 1 << 30)


def shot(x, y):
    row = srows[y * sh // H]
    i = x * sw // W * 3
    return row[i:i + 3]


k = band(shot)
if k is None:
    sys.exit("MovieShot: the window shows no movie frame")
names = sorted(n for n in os.listdir(sys.argv[2]) if n.startswith("frame-") and n.endswith(".png"))
for name in reversed(names):
    path = os.path.join(sys.argv[2], name)
    w, h, _ = chunks(path)
    if (w, h) != (W, H):
        continue
    _, _, drows = rows_of(path, TOP + ROWS)

    def dumped(x, y):
        return drows[y][x * 3:x * 3 + 3]

    if band(dumped) != k:
        continue
    near = sum(1 for x, y in CENTRE if all(abs(a - b) <= TOLERANCE for a, b in zip(shot(x, y), dumped(x, y))))
    print("frame %d matches %s: %d of %d centre pixels" % (k, name, near, len(CENTRE)))
    sys.exit(0 if near * 10 >= len(CENTRE) * 9 else 1)
sys.exit("MovieShot: no dumped frame shows frame %d" % k)
