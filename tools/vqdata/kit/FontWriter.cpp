#include "FontWriter.h"

namespace vqdata {

namespace {
void Put16(std::vector<u8>& out, std::size_t at, u16 v) {
  out[at] = static_cast<u8>(v);
  out[at + 1] = static_cast<u8>(v >> 8);
}
}  // namespace

std::vector<u8> BuildFontTable(u8 height, const std::vector<FontGlyph>& glyphs) {
  std::vector<u8> out(12 + 14 * glyphs.size(), 0);
  Put16(out, 8, static_cast<u16>(glyphs.size()));
  out[10] = height;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const std::size_t at = 12 + 14 * i;
    Put16(out, at, glyphs[i].code);
    out[at + 3] = glyphs[i].advance;
    Put16(out, at + 8, glyphs[i].frame);
  }
  return out;
}

}  // namespace vqdata
