/*
 * Builds the known colour tables once, on the first call of Tables, and makes a Canvas's lifetime
 * one raster frame: the constructor begins a frame over the canvas's own bytes and the destructor
 * ends it.
 */
#include "RasterSupport.h"

namespace rastertest {

bool IsPairTable(u32 n) { return n <= 2 || (n >= 65 && n <= 67); }

u8 TableEntry(u32 n, u32 i) { return static_cast<u8>(i * 5 + n * 3 + 1); }

u8 PairEntry(u32 n, u8 destination, u8 source) {
  return static_cast<u8>(destination * 3 + source * 7 + n * 11 + 2);
}

const u8* const* Tables() {
  static std::vector<std::vector<u8>> tables;
  static const u8* pointers[COLOR_TABLE_COUNT];
  if (tables.empty()) {
    tables.resize(COLOR_TABLE_COUNT);
    for (u32 n = 0; n < COLOR_TABLE_COUNT; ++n) {
      std::vector<u8>& t = tables[n];
      if (IsPairTable(n)) {
        t.resize(65536);
        for (u32 i = 0; i < 65536; ++i) t[i] = PairEntry(n, static_cast<u8>(i >> 8), static_cast<u8>(i));
      } else {
        t.resize(256);
        for (u32 i = 0; i < 256; ++i) t[i] = TableEntry(n, i);
      }
      pointers[n] = t.data();
    }
  }
  return pointers;
}

Canvas::Canvas(i32 w, i32 h, u8 fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {
  // The frame points at this object's pixels, settings and callbacks, so a Canvas must stay where
  // it was built.
  RasterBeginFrame(RasterFrame{pixels.data(), w, h, 0, w, Tables(), &settings, &callbacks});
}

Canvas::~Canvas() { RasterEndFrame(); }

}  // namespace rastertest
