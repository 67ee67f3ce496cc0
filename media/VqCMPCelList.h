// The cel builder: cel lists made by handle, frames added one by one
// (direction after direction) and a cel file built from them, run-coded or
// as raw 24-bit frames. The lists live in one table behind its own lock.
#pragma once

#include "Platform/PlatTypes.h"

struct CelFile;

using HCELLIST = u32;

// Build results.
enum : u32 {
  CELLIST_EMPTY = 0x85200001u,         // no frames
  CELLIST_DIRECTIONS = 0x85200002u,    // the frames do not divide into the directions
  CELLIST_NO_CODER = 0x85200003u,      // encoding 1 has no coder
};

// Encoding below 2 and directions a power of two up to 32, or the program
// halts. A raw list keeps 3 bytes a pixel; its key colour is taken when given.
HCELLIST VqCMPCelListCreate(u32 encoding, u32 directions, const u32* keyColor, u32 raw);
// Copies height rows of width (x 3 when raw) bytes, pitch bytes apart; a zero
// width or height or a pitch below the width halts. An unknown handle is logged.
void VqCMPCelListAddFrame(HCELLIST list, const u8* pixels, u32 pitch, u32 height, u32 width, i32 offsetX,
                          i32 offsetY, u32 flip);
// 0 with the built cel in *out (free with VqCMPCelFileFree), or a build result
// with *out null; an unknown handle gives 0, null and a log line.
u32 VqCMPCelListBuildCel(HCELLIST list, CelFile** out);
// Frees the list and its frames; an unknown handle is logged.
void VqCMPCelListDestroy(HCELLIST list);
