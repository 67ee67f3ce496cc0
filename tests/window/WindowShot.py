#!/usr/bin/env python3
# Writes what a window shows on $DISPLAY as a PNG, through the X library.
# usage: WindowShot.py WINDOW-ID OUT.png
import ctypes
import struct
import sys
import zlib

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]


class Attrs(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("pad", ctypes.c_char * 256)]


class Image(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Attrs)]
x.XGetImage.restype = ctypes.POINTER(Image)
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                        ctypes.c_ulong, ctypes.c_int]
display = x.XOpenDisplay(None)
if not display:
    sys.exit("WindowShot: no display")
window = int(sys.argv[1], 0)
a = Attrs()
if not x.XGetWindowAttributes(display, window, ctypes.byref(a)):
    sys.exit("WindowShot: no such window")
img = x.XGetImage(display, window, 0, 0, a.width, a.height, 0xFFFFFFFF, 2)  # ZPixmap
if not img or img.contents.bits_per_pixel != 32:
    sys.exit("WindowShot: no 32-bit image of the window")
im = img.contents
w, h, stride = im.width, im.height, im.bytes_per_line
raw = ctypes.string_at(im.data, stride * h)
rows = bytearray()
for yy in range(h):
    line = raw[yy * stride:yy * stride + w * 4]
    rows.append(0)
    px = bytearray(w * 3)
    px[0::3] = line[2::4]
    px[1::3] = line[1::4]
    px[2::3] = line[0::4]
    rows += px


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


with open(sys.argv[2], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))
