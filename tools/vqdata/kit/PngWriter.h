// 8-bit palette images as PNG files (stored deflate blocks: no compression).
#pragma once

#include <vector>

#include "Platform/PlatTypes.h"
#include "media/VqCMPColor.h"

namespace vqdata {

// width x height indices, top row first, through a 256-entry palette.
std::vector<u8> EncodePng(const u8* indices, u32 width, u32 height, const PaletteEntry* palette);

}  // namespace vqdata
