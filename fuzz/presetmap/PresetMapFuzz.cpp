// Any bytes as a preset map file, in a block of exactly their size so the
// sanitizers see any read past it. A file that passes has every layer inside
// its cell block, counts that agree with what was read, and units and paths
// that can be walked; a refused one keeps nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Corbel/Src/MemPool.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DRLG/PresetMap.h"
#include "fuzz/FuzzRoot.h"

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
  if (size > (1u << 20)) return 0;
  auto* bytes = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(size ? size : 1)));
  if (size) std::memcpy(bytes, data, size);
  PresetMapFile file;
  char why[160];
  if (!PresetParseMapFile(&file, bytes, static_cast<u32>(size), why, sizeof(why))) {
    Check(!file.pFileData && !file.pCellBlock && !file.ptPresetUnits && !file.pClusters && why[0]);
    return 0;
  }
  Check(file.nSizeX >= 0 && file.nSizeY >= 0 && file.nAct >= 0 && file.nAct <= 4);
  Check(file.nWallLayers >= 0 && file.nWallLayers <= PRESETMAP_MAX_WALL_LAYERS);
  Check(file.nFloorLayers >= 0 && file.nFloorLayers <= PRESETMAP_MAX_FLOOR_LAYERS);
  const u64 cells = (static_cast<u64>(file.nSizeX) + 1) * (static_cast<u64>(file.nSizeY) + 1);
  Check(cells * 4 <= size);
  // Touch the last cell of every layer (a layer outside its block shows).
  u64 sum = 0;
  for (i32 i = 0; i < file.nWallLayers; ++i) sum += file.pWallLayers[i][cells - 1] + file.pOrientationLayers[i][cells - 1];
  for (i32 i = 0; i < file.nFloorLayers; ++i) sum += file.pFloorLayers[i][cells - 1];
  sum += file.pShadowLayer[cells - 1];
  if (file.pTagLayer) sum += file.pTagLayer[cells - 1];
  Check(file.nClusters >= 0 && (file.nClusters == 0) == (file.pClusters == nullptr));
  for (i32 g = 0; g < file.nClusters; ++g) Check(file.pClusters[g * PRESETMAP_CLUSTER_VALUES + 4] == 0);
  for (const PresetUnit* u = file.ptPresetUnits; u; u = u->ptNext) {
    Check(u->nClassId >= 0);
    if (const auto* path = static_cast<const PresetUnitPath*>(u->ptPath)) {
      Check(path->nPoints > 0);
      sum += static_cast<u32>(path->pPoints[path->nPoints - 1].nY);
    }
  }
  // Building the map as a region, once the preset builder exists, goes here.
  PresetFreeMapContents(&file);
  return sum == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
