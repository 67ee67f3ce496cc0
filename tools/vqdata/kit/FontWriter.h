// Glyph tables (".tbl") of the window library's fonts: a 12-byte header
// (record count at 8, line height at 10) and 14-byte glyph records (code at
// 0, advance at 3, glyph frame at 8). Bytes nobody reads are 0.
#pragma once

#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

struct FontGlyph {
  u16 code;
  u8 advance;
  u16 frame;
};

std::vector<u8> BuildFontTable(u8 height, const std::vector<FontGlyph>& glyphs);

}  // namespace vqdata
