// Any bytes as a whole tile file: the whole parse, or the header parse and
// each tile's area attached alone, then every tile of a file that passes
// drawn through the software blit callbacks around the clip edges of a
// 320 x 240 target. The sanitizers catch any access outside the file or the
// buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Tessel/KBytes.h"
#include "media/VqCMPColor.h"
#include "media/VqCMPTile.h"
#include "media/VqGfx.h"
#include "media/VqGfxBlit.h"
#include "fuzz/FuzzRoot.h"

namespace {

std::string gDir;
std::vector<u8> gTables(3 * 65536 + 69 * 256);
const u8* gTable[COLOR_TABLE_COUNT];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gDir = FuzzRoot();
  for (size_t i = 0; i < gTables.size(); ++i) gTables[i] = static_cast<u8>(i * 13 + (i >> 8));
  for (u32 t = 0; t < 3; ++t) gTable[t] = gTables.data() + t * 65536;
  for (u32 t = 3; t < COLOR_TABLE_COUNT; ++t) gTable[t] = gTables.data() + 3 * 65536 + (t - 3) * 256;
  VqGfxInitBlitCallbacks();
  VqGfxStoreBlitColorTables(gTable);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<u8> image(data, data + size);
  TileFile* file = nullptr;
  char why[200];
  if (!VqCMPTileFileParseWhole(image.data(), static_cast<u32>(size), &file, "fuzz", why, sizeof(why))) {
    // As the tile data cache loads it: header and records, then each tile's
    // area on its own, a bad one leaving that tile without blocks.
    if (!VqCMPTileFileParse(image.data(), static_cast<u32>(size), &file, "fuzz", why, sizeof(why))) return 0;
    for (u32 t = 0; t < file->count; ++t) {
      const u8* r = file->tiles[t].record;
      const u64 at = KLoad32(r + TILE_AREA_OFFSET), length = KLoad32(r + TILE_AREA_LENGTH);
      if (at + length <= size && KLoad32(r + TILE_BLOCK_COUNT))
        VqCMPTileRelocateBlocks(&file->tiles[t], image.data() + at, static_cast<u32>(length));
    }
  }
  static std::vector<u8> screen(320 * 240);
  static std::vector<u8> grid(8 * 8 * 12);
  for (size_t i = 0; i < grid.size(); ++i) grid[i] = data[i % size];
  const i32 places[][2] = {{0, 0}, {-31, -31}, {300, 200}, {-100, 150}, {160, -15}, {290, 100}};
  SetBlitTarget(screen.data(), 320, 240, 0);
  for (u32 t = 0; t < file->count; ++t) {
    TileHandle* tile = &file->tiles[t];
    for (const auto& p : places) {
      BlitFloorBlock(tile, p[0], p[1], grid.data());
      for (u32 k = 0; k < VqCMPTileGetBlockCount(tile); ++k) {
        const u8* rec = VqCMPTileGetBlock(tile, k);
        const u16 format = KLoad16(rec + BLOCK_FORMAT);
        if ((format & 0x1001) != 0x1001) continue;
        const u8* d = VqCMPTileGetBlockData(tile, rec);
        const i32 x = p[0] + static_cast<i16>(KLoad16(rec + BLOCK_X)) % 400;
        const i32 y = p[1] + static_cast<i16>(KLoad16(rec + BLOCK_Y)) % 300;
        const u32 lights[4] = {d[0], static_cast<u32>(k * 40 % 256), 255, 7};
        BlitRleBlock(d, x, y);
        BlitRleBlockLit(d, x, y, static_cast<u8>(k * 9));
        BlitRleBlockBlended(d, x, y, static_cast<u8>(k * 50));
        BlitTileBlock(d, x, y, lights);
        BlitTileBlockBlended(d, x, y, lights, 200);
      }
    }
  }
  SetBlitTarget(nullptr, 320, 240, 0);
  VqCMPTileFileFree(file, 0);
  return 0;
}
