// The kit's own letter shapes: pen strokes on a small grid that the font
// writer scales to each font's height.
#pragma once

#include <vector>

namespace vqdata {

struct GlyphPoint {
  double x, y;  // x from the glyph's left edge, y up from the baseline (capitals reach 6)
};

struct GlyphStroke {
  std::vector<GlyphPoint> points;  // a polyline; one point is a dot
};

struct GlyphShape {
  double width = 0;  // in grid units
  std::vector<GlyphStroke> strokes;
  bool box = false;  // a code without a letter of its own: a hollow box
};

// The shape of a character code (0-255); false for codes that draw nothing
// (control codes).
bool DesignGlyph(unsigned code, GlyphShape* out);

}  // namespace vqdata
