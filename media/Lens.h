// The magnifying lens over an 80 x 80 square of an 8-bit frame: pixels inside
// the inscribed circle of radius 40 take pixels nearer the centre, twice
// enlarged in the middle and fading out towards the rim, in place.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr i32 LENS_SIZE = 80;
inline constexpr i32 LENS_RADIUS = 40;

// Builds the offset table and the row spans for rows pitch bytes apart.
void LensBuildTable(i32 pitch);
// Applies the lens to the square whose top-left pixel is at square; a table
// of another pitch is built again first.
void LensApply(u8* square, i32 pitch);
// The table entry of row r, column c (0 outside the circle): the byte offset
// from the pixel to the pixel it takes. For tests.
i32 LensTableEntry(i32 row, i32 column);
// The table's pitch, 0 before the first build.
i32 LensTablePitch();
