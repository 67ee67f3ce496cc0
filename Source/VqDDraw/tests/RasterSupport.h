// What the rasteriser's and the renderers' tests share: colour tables whose
// every entry is a known formula, and a frame of a plain byte array.
#pragma once

#include <vector>

#include "VqDDraw/Src/Raster.h"
#include "media/VqCMPColor.h"

namespace rastertest {

// Tables 0-2 and 65-67 are pair tables of 65536 bytes; the rest 256 bytes.
bool IsPairTable(u32 n);
// Entry i of a single table n, or entry destination x 256 + source of a pair table.
u8 TableEntry(u32 n, u32 i);
u8 PairEntry(u32 n, u8 destination, u8 source);
// The 72 pointers of those tables.
const u8* const* Tables();

// width x height bytes, every pixel fill, handed to the rasteriser as its frame.
struct Canvas {
  Canvas(i32 width, i32 height, u8 fill = 0);
  ~Canvas();
  u8 At(i32 x, i32 y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  u8& At(i32 x, i32 y) { return pixels[static_cast<size_t>(y) * width + x]; }
  i32 width, height;
  std::vector<u8> pixels;
  FrontDisplaySettings settings{};
  SoftwareBlitCallbacks callbacks{};
};

}  // namespace rastertest
