// Takes any bytes as a composite animation file and as an act pack, through
// the loaders of the caches: what loads holds a layer order for every
// direction and frame within its bytes, naming components below 16; what is
// refused leaves the caches and the memory count as they were.
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatPath.h"
#include "Tessel/KFile.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "fuzz/FuzzRoot.h"

namespace {

void Write(const std::string& relative, const uint8_t* data, size_t size) {
  const std::filesystem::path p = std::filesystem::path(FuzzRoot()) / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WalkOrders(const CofCacheEntry* e) {
  const u8* cof = e->data;
  const u32 layers = CofGetLayerCount(cof);
  for (u32 d = 0; d < CofGetDirectionCount(cof); ++d)
    for (u32 f = 0; f < CofGetFrameCount(cof); ++f) {
      const u8* order = CofGetFrameOrder(cof, d, f);
      FuzzCheck(order != nullptr && order >= cof && order + layers <= cof + e->size);
      for (u32 k = 0; k < layers; ++k) FuzzCheck(order[k] < COF_COMPONENTS);
    }
  FuzzCheck(CofGetFrameOrder(cof, CofGetDirectionCount(cof), 0) == nullptr);
  FuzzCheck(CofGetFrameOrder(cof, 0, CofGetFrameCount(cof)) == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  FileSystemStart(1, 0);
  KFileSetBasePath((PlatHostToGamePath(FuzzRoot()) + "\\").c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;  // an empty pack reads as missing, which is fatal by design
  GfxInit(2097152);
  Write("DATA/C/FUZZNU.COF", data, size);
  const bool good = CofCheck(data, static_cast<u32>(size), nullptr);
  CofCacheEntry* single = CofCacheLoad(&PlayerCofCache, "DATA\\C\\FUZZNU.COF");
  FuzzCheck((single != nullptr) == good);
  if (single) WalkOrders(single);

  Write("DATA/GLOBAL/cmncof_a1.vq", data, size);
  const u32 before = GfxGetCofMemory();
  const bool packGood = CofPackCheck(data, static_cast<u32>(size), nullptr);
  GfxLoadActCofPack(0);
  FuzzCheck(ActCofCache.loaded == (packGood ? 1u : 0u));
  FuzzCheck(GfxGetCofMemory() == before + (packGood ? size : 0));
  for (const CofCacheEntry* head : ActCofCache.heads)
    for (const CofCacheEntry* e = head; e; e = e->next) {
      FuzzCheck(e->data >= ActCofCache.pack && e->data + e->size <= ActCofCache.pack + ActCofCache.packSize);
      WalkOrders(e);
    }
  GfxShutdown();
  FuzzCheck(GfxGetCofMemory() == 0);
  return 0;
}
