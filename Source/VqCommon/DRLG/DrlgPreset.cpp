#include "VqCommon/DRLG/DrlgPreset.h"

#include <map>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "Tessel/CCritSect.h"

namespace {

struct CacheEntry {
  DrlgPresetFile* map;
  i32 references;
};

// Games' threads load maps while the tables hold theirs.
CCritSect gLock;
std::map<std::string, CacheEntry>& Cache() {
  static std::map<std::string, CacheEntry> cache;
  return cache;
}

}  // namespace

void DrlgPresetFileLoad(DrlgPresetFile** slot, i32, const char* path) {
  if (!slot || !path) ERROR_HALT(__LINE__);
  PlatCritSectLock hold(gLock);
  auto it = Cache().find(path);
  if (it != Cache().end()) {
    ++it->second.references;
    *slot = it->second.map;
    return;
  }
  u32 size = 0;
  u8* bytes = static_cast<u8*>(ArchiveLoadFile(nullptr, path, &size));
  if (!bytes) {
    LogPrintf("Preset map %s cannot be read", path);
    ERROR_HALT(__LINE__);
  }
  DrlgPresetFile* map = static_cast<DrlgPresetFile*>(MEM_ALLOC(sizeof(DrlgPresetFile)));
  *map = DrlgPresetFile{0, bytes, size};
  Cache().emplace(path, CacheEntry{map, 1});
  *slot = map;
}

void DrlgPresetFileRelease(DrlgPresetFile** slot) {
  if (!slot || !*slot) return;
  PlatCritSectLock hold(gLock);
  for (auto it = Cache().begin(); it != Cache().end(); ++it) {
    if (it->second.map != *slot) continue;
    if (--it->second.references == 0) {
      MEM_FREE(it->second.map->pbFile);
      MEM_FREE(it->second.map);
      Cache().erase(it);
    }
    break;
  }
  *slot = nullptr;
}

i32 DrlgPresetFileCacheCount(i32* references) {
  PlatCritSectLock hold(gLock);
  i32 refs = 0;
  for (const auto& [path, entry] : Cache()) refs += entry.references;
  if (references) *references = refs;
  return static_cast<i32>(Cache().size());
}

void DrlgTileSubFreeState(LvlSubRecord*) {}
