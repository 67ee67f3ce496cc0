// Decoding of image files held in memory into pixels and a palette. PCX is
// the one kind: 8 bits per plane, with 1 to 4 planes (one plane carries a
// 256-colour palette behind the scan lines).
#pragma once

#include "Platform/PlatTypes.h"

enum : u32 {
  KBMP_TYPE_PCX = 2,
};

struct KBMPPALENTRY {
  u8 red;
  u8 green;
  u8 blue;
  u8 reserved;  // always 0
};
static_assert(sizeof(KBMPPALENTRY) == 4, "a palette entry is 4 bytes");

// Decodes the image: width, height and bits per pixel (each output may be
// null) are cleared first and then set; palette (256 entries, may be null) is
// filled for one-plane images. With a buffer, height lines of width x planes
// bytes are decoded into it, at most bufferSize bytes, a pixel's planes in
// reverse order (red, green, blue planes give blue, green, red bytes); a null
// buffer returns only the numbers and the palette.
// Fails with last error 87 for a null or empty image, a buffer of size 0 or a
// type other than PCX, and with last error 13 for a header that is cut off or
// holds an image of a kind not decoded here, a missing palette, or scan lines
// that end before the image (or the buffer) is full.
bool KBmpLoadImage(u32 type, const void* data, u32 dataSize, KBMPPALENTRY* palette, void* buffer, u32 bufferSize,
                   u32* width, u32* height, u32* bitsPerPixel);
