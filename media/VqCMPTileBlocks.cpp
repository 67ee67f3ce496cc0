// The block area of a tile: records, data and the one check they pass.
#include <cstdio>

#include "Source/Corbel/Src/ErrorManager.h"
#include "Source/Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "media/VqCMPTile.h"

static_assert(TILE_FILE_HEADER_SIZE == 0x114 && TILE_RECORD_SIZE == 0x60 && TILE_BLOCK_SIZE == 0x14);

namespace {

// The result is 0 in every case, so a check can return it directly; without a reason buffer the
// text is dropped.
u32 Refuse(char* reason, u32 size, const char* format, u32 a, u32 b) {
  if (reason && size) std::snprintf(reason, size, format, a, b);
  return 0;
}

// Rows of (skip, count) pairs ended by (0, 0), each within 32 columns.
bool RunsFit(const u8* p, u32 length, u32 rows) {
  // Counts the bytes used so far. A pair (2, 3) takes its own two bytes and three pixels, and
  // moves the column on by 5; a blank row is just 0 0. Bytes left over after the last row are
  // accepted.
  u32 at = 0;
  for (u32 r = 0; r < rows; ++r) {
    u32 column = 0;
    for (;;) {
      if (at + 2 > length) return false;
      const u32 skip = p[at], count = p[at + 1];
      at += 2;
      if (skip == 0 && count == 0) break;
      column += skip + count;
      if (column > 32 || at + count > length) return false;
      at += count;
    }
  }
  return true;
}

}  // namespace

u32 VqCMPTileCheckBlockArea(const u8* area, u32 length, u32 count, char* reason, u32 reasonSize) {
  // Precision 0 makes %.0u print nothing for 0, so the two unused arguments leave no trace in the
  // text.
  if (!area && (length || count)) return Refuse(reason, reasonSize, "no block area%.0u%.0u", 0, 0);
  if (static_cast<u64>(count) * TILE_BLOCK_SIZE > length)
    return Refuse(reason, reasonSize, "%u blocks need more than the area's %u bytes", count, length);
  for (u32 i = 0; i < count; ++i) {
    const u8* b = area + i * TILE_BLOCK_SIZE;
    const u16 format = KLoad16(b + BLOCK_FORMAT);
    const u32 n = KLoad16(b + BLOCK_LENGTH), at = KLoad32(b + BLOCK_DATA);
    // The sum is made in 64 bits, so an offset near the top of u32 cannot wrap round and pass.
    if (static_cast<u64>(at) + n > length) return Refuse(reason, reasonSize, "block %u data at %u past the area", i, at);
    // A block without the 8-bit flag gets the range check only.
    if (!(format & BLOCK_FORMAT_8BIT)) continue;
    const u8* data = area + at;
    if (format & BLOCK_FORMAT_WALL) {
      if (!RunsFit(data, n, 32)) return Refuse(reason, reasonSize, "block %u wall runs of %u bytes do not fit 32 x 32", i, n);
      continue;
    }
    // One %u carries both cells as column x 16 + row: column 5, row 2 is reported as 82.
    if (b[BLOCK_GRID_COLUMN] > 4 || b[BLOCK_GRID_ROW] > 4)
      return Refuse(reason, reasonSize, "floor block %u in grid cell beyond 4 (%u)", i, b[BLOCK_GRID_COLUMN] * 16u + b[BLOCK_GRID_ROW]);
    if (format & BLOCK_FORMAT_FLOOR_RUNS) {
      if (!RunsFit(data, n, 15)) return Refuse(reason, reasonSize, "block %u floor runs of %u bytes do not fit 32 x 15", i, n);
    } else if (n != TILE_DIAMOND_SIZE) {
      return Refuse(reason, reasonSize, "block %u diamond of %u bytes, not 256", i, n);
    }
  }
  return 1;
}

// Without an area the count is 0, whatever the record says.
u32 VqCMPTileGetBlockCount(const TileHandle* tile) {
  if (!tile) ERROR_HALT(__LINE__);
  return tile->area ? KLoad32(tile->record + TILE_BLOCK_COUNT) : 0;
}

const u8* VqCMPTileGetBlock(const TileHandle* tile, u32 index) {
  if (!tile || !tile->area || index >= KLoad32(tile->record + TILE_BLOCK_COUNT)) ERROR_HALT(__LINE__);
  return tile->area + index * TILE_BLOCK_SIZE;
}

// The offset counts from the start of the area, not from the block record.
const u8* VqCMPTileGetBlockData(const TileHandle* tile, const u8* block) {
  if (!tile || !tile->area || !block) ERROR_HALT(__LINE__);
  return tile->area + KLoad32(block + BLOCK_DATA);
}

namespace {

// First column of each diamond row, (32 - width) / 2: row 0 is 4 wide from column 14, row 7 is 32
// wide from 0, row 8 is 28 wide from 2. The 15 widths add up to 256.
constexpr u8 kDiamondX[15] = {14, 12, 10, 8, 6, 4, 2, 0, 2, 4, 6, 8, 10, 12, 14};

u32 DiamondWidth(u32 r) { return r <= 7 ? 4 + 4 * r : 32 - 4 * (r - 7); }

}  // namespace

// Writes the pair format that RunsFit accepts, taking colour 0 as gap. A row blank but for 7 and 9
// at columns 3 and 4 becomes 3 2 7 9 0 0. The buffer passes to the caller.
u8* TileEncodeRunRows(const u8* pixels, u32 rows, u32* outLength) {
  if (!pixels || !outLength) ERROR_HALT(__LINE__);
  // Worst case per row: 16 pairs of one pixel each plus the row end.
  u8* out = static_cast<u8*>(MEM_ALLOC(rows * 66 + 2));
  u32 n = 0;
  for (u32 r = 0; r < rows; ++r) {
    const u8* row = pixels + r * 32;
    u32 c = 0;
    for (;;) {
      u32 skip = 0;
      while (c + skip < 32 && row[c + skip] == 0 && skip < 127) ++skip;
      if (c + skip == 32) break;
      c += skip;
      u32 count = 0;
      while (c + count < 32 && row[c + count] != 0 && count < 127) ++count;
      out[n++] = static_cast<u8>(skip);
      out[n++] = static_cast<u8>(count);
      for (u32 i = 0; i < count; ++i) out[n++] = row[c + i];
      c += count;
      // Looks ahead so that a blank tail is covered by the row end instead of a pair of its own.
      u32 rest = c;
      while (rest < 32 && row[rest] == 0) ++rest;
      if (rest == 32) break;
    }
    out[n++] = 0;
    out[n++] = 0;
  }
  *outLength = n;
  return out;
}

// Needs room for 256 bytes; the rows are packed without gaps, and pixels outside the diamond are
// ignored.
void TileExtractDiamond(const u8* pixels, u8* diamond) {
  if (!pixels || !diamond) ERROR_HALT(__LINE__);
  u32 at = 0;
  for (u32 r = 0; r < 15; ++r)
    for (u32 i = 0; i < DiamondWidth(r); ++i) diamond[at++] = pixels[r * 32 + kDiamondX[r] + i];
}

u32 TileDiamondHasHole(const u8* pixels) {
  if (!pixels) ERROR_HALT(__LINE__);
  for (u32 r = 0; r < 15; ++r)
    for (u32 i = 0; i < DiamondWidth(r); ++i)
      if (pixels[r * 32 + kDiamondX[r] + i] == 0) return 1;
  return 0;
}
