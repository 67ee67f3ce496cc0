// Any bytes as a tile file, read as the registry reads it: the header's count
// decides how many bytes are handed to the parse (exactly those, so the
// sanitizers see any read past them), then the find table is built and every
// tile is looked up by its own key and read through every getter. A file that
// passes keeps its run-time words 0, and every tile is found under its key.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Tessel/KBytes.h"
#include "fuzz/FuzzRoot.h"
#include "media/VqCMPTile.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < TILE_FILE_HEADER_SIZE || size > (1u << 20)) return 0;
  const u64 need = TILE_FILE_HEADER_SIZE + static_cast<u64>(KLoad32(data + 0x10C)) * TILE_RECORD_SIZE;
  if (need > size) return 0;  // the registry refuses it before parsing
  std::vector<u8> image(data, data + need);
  TileFile* file = nullptr;
  char why[200];
  if (!VqCMPTileFileParse(image.data(), static_cast<u32>(need), &file, "fuzz", why, sizeof(why))) {
    Check(file == nullptr);
    return 0;
  }
  Check(file->count == KLoad32(data + 0x10C));
  Check((file->flags & 0x6) == 0x4);
  TileFindTable* table = VqCMPTileFileBuildFindTable(file);
  TileFileSet set{};
  set.slot[3] = table;
  set.slot[7] = table;  // one file twice: each tile found twice
  static TileHandle* found[80];
  u64 sum = 0;
  for (u32 i = 0; i < file->count; ++i) {
    TileHandle* t = &file->tiles[i];
    Check(KLoad32(t->record + TILE_BLOCK_POINTER) == 0 && KLoad32(t->record + TILE_NAME_POINTER) == 0 &&
          KLoad32(t->record + TILE_CACHE_ENTRY) == 0);
    const u32 o = VqCMPTileGetOrientation(t), m = VqCMPTileGetMainIndex(t), s = VqCMPTileGetSubIndex(t);
    const u32 n = VqCMPTileFind(&set, o, m, s, found, 80);
    Check(n == 80 || n % 2 == 0);
    bool self = n == 80;
    for (u32 k = 0; k < n; ++k) {
      Check(VqCMPTileGetOrientation(found[k]) == o && VqCMPTileGetMainIndex(found[k]) == m &&
            VqCMPTileGetSubIndex(found[k]) == s);
      self = self || found[k] == t;
    }
    Check(self);
    Check(VqCMPTileFind(&set, o, m, s, found, 1) == 1);
    Check(VqCMPTileFind(&set, o, m, s, found, 0) == 0);
    sum += VqCMPTileGetDirection(t) + VqCMPTileGetHeightOffset(t) + VqCMPTileGetFlags(t) +
           static_cast<u32>(VqCMPTileGetHeight(t)) + VqCMPTileGetWidth(t) + VqCMPTileGetSpareField(t) +
           VqCMPTileGetRarity(t) + VqCMPTileGetSubtileFlags(t)[24] + VqCMPTileGetFileName(t)[0];
  }
  // A key taken from the bytes: whatever is found carries it.
  const u32 o = KLoad32(data + 8), m = KLoad32(data + 12), s = KLoad32(data + 16);
  const u32 n = VqCMPTileFind(&set, o, m, s, found, 40);
  for (u32 k = 0; k < n; ++k) Check(VqCMPTileGetMainIndex(found[k]) == m);
  TileFindTableFree(table);
  VqCMPTileFileFree(file, 0);
  return sum == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
