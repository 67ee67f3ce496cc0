// Cel sources of the sample data (data/gfx/cel/NAME.txt) and their ".vc6"
// images; see data/README.md for the lines.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

struct CelSource {
  u32 directions = 1, frames = 1;
  u32 width = 0, height = 0;
  i32 offsetX = 0, offsetY = 0;
  u32 flip = 0;
  u32 extra = 0;
  std::string shape;           // arrow, stripes, fill, pixels
  u32 fill = 0;                // fill colour
  std::vector<std::vector<u8>> rows;  // pixels: top row first
};

bool ParseCelSource(const std::string& text, CelSource* out, std::string* error);
// The frame of file direction slot (sector) s, frame f, top row first.
std::vector<u8> CelSourcePixels(const CelSource& source, u32 sector, u32 frame);
// The flattened image of every direction and frame.
std::vector<u8> BuildCel(const CelSource& source);
// Broken images for tests: "offset" moves the first frame past the end,
// "rowends" makes the first frame one row taller than its row ends, "dirs33"
// announces 33 directions, "order" swaps the first frames of directions 0
// and 1 in the frame table (direction offsets that fall).
bool BreakCel(const std::string& how, std::vector<u8>* image);

}  // namespace vqdata
