// Item palette transforms: eight files of 21 colour maps of 256 bytes each,
// loaded once when a game starts; the item rules ask for one map by transform
// number and colour index.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 ITEM_PALETTE_MAPS = 21;
inline constexpr u32 ITEM_PALETTE_FILE_SIZE = ITEM_PALETTE_MAPS * 256;  // 5376
inline constexpr u32 ITEM_PALETTE_SLOTS = 9;                            // slot 0 stays empty

// The eight files in order, into slots 1-8.
void VqCMPLoadItemPalettes();
// "Data\Global\Items\Palette\<name>.dat" into the slot; a file that does not
// open or is shorter than 5376 bytes is fatal, naming the file.
void VqCMPLoadItemPalette(const char* name, u32 slot);
// The map of colour index (below 21) of transforms 1, 2, 5, 6, 7 and 8; null otherwise.
const u8* VqCMPGetItemPaletteTransform(u32 transform, u32 colorIndex);
inline const u8* GfxGetColorMap(u32 transform, u32 colorIndex) {
  return VqCMPGetItemPaletteTransform(transform, colorIndex);
}
// The item rules' source of colour maps (ITEMSSetColorMapFunction): the map
// of (table, colour) once the palettes are loaded, null before and for a
// table or colour without one.
const u8* VqCMPGetItemColorMap(i32 table, i32 colour);
// The act whose palette the transforms go with; kept, not read.
void VqCMPSetItemPaletteAct(u32 act);
u32 VqCMPGetItemPaletteAct();
