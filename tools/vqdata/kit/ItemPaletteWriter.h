// The item palette transforms of the sample data: eight files of 21 colour
// maps of 256 bytes, made from act 1's palette; see data/README.md.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "media/VqCMPColor.h"

namespace vqdata {

class Kit;

// The eight names in the codec's slot order.
extern const char* const kItemPaletteNames[8];

// Map r of a transform moves every colour r / 20 of the way to its target
// (grey: its luminance; grey2: three quarters of it; gold; brown; greybrown:
// halfway between grey and brown) and takes the nearest palette entry 1-255;
// the "inv" names hold the maps of their base in reverse order. Entry 0 stays
// 0. Empty for an unknown name.
std::vector<u8> BuildItemPalette(const std::string& name, const PaletteEntry* palette);

// gfx/palette/act1.txt -> Data\Global\Items\Palette\NAME.dat in vqdata.yaq.
bool AddItemPalettes(Kit& kit, const std::filesystem::path& data, std::string* error);

}  // namespace vqdata
