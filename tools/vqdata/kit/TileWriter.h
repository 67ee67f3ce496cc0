// The tile source of the sample data (data/gfx/tile/test.txt) and its tile
// file image; see data/README.md for the lines.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

// Readies the quantiser for act 1's palette (data/gfx/palette/act1.txt), which
// the kit's tiles and figures are coloured for; false with a one-line reason.
bool QuantizeToAct1(const std::filesystem::path& data, std::string* error);
// Builds the file from the source; colours through the quantiser, which must
// be ready. False with a one-line reason.
bool BuildTileFile(const std::string& text, std::vector<u8>* image, std::string* error);
// The 24-bit pixels (blue, green, red) of a wall block or of a 160 x 80 floor.
std::vector<u8> TileWallPixels(u32 seed);
std::vector<u8> TileFloorPixels(bool holes);
// Broken files for tests: "count", "area", "runs", "v6" or "short".
bool BreakTileFile(const std::string& how, std::vector<u8>* image);

}  // namespace vqdata
