// Composite animation files and their two caches.
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxPreload.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "Tessel/KBytes.h"
#include "Tessel/KStr.h"
#include "VqWin/Src/VqWinArchive.h"

CofCache PlayerCofCache;
CofCache ActCofCache;

namespace {

// Bytes held by both caches together. CofCacheClear must take off exactly what the load functions
// added, or this unsigned total wraps.
u32 gCofMemory = 0;
u32 gCofBudget = 0;
u32 gCharArchiveMissing = 0;
u32 gStarted = 0;

// The order table follows the header, the layer records and one byte for each frame. The offset
// comes from the file's own counts, so the data must have passed CofCheck.
const u8* OrderTable(const u8* cof) {
  return cof + COF_HEADER_SIZE + COF_LAYER_SIZE * CofGetLayerCount(cof) + CofGetFrameCount(cof);
}

const u8* LayerOf(const u8* cof, u32 component) {
  if (!cof || component >= COF_COMPONENTS) return nullptr;
  const u32 layers = CofGetLayerCount(cof);
  // Layers stand in file order, not by component, hence the search; for a repeated component the
  // first record counts.
  for (u32 i = 0; i < layers; ++i) {
    const u8* layer = cof + COF_HEADER_SIZE + COF_LAYER_SIZE * i;
    if (layer[offsetof(CofLayerRecord, component)] == component) return layer;
  }
  return nullptr;
}

// Length of a name field of 8 bytes; 8 when it holds no NUL.
u32 NameLength(const char* name) {
  u32 n = 0;
  while (n < COF_NAME_SIZE && name[n]) ++n;
  return n;
}

void LinkEntry(CofCache* cache, CofCacheEntry* entry) {
  // The hash needs a NUL within the 8 bytes, so KeyOfPath and CofPackCheck refuse longer names
  // beforehand. New entries go to the front: of two with the same name in a pack, the later one is
  // found.
  const u32 bucket = CofCacheHash(entry->name);
  entry->next = cache->heads[bucket];
  cache->heads[bucket] = entry;
}

}  // namespace

// The last product is the order table. With 2 layers, 8 frames and 4 directions it is 64 bytes,
// after the header, 2 layer records and 8 frame bytes.
u32 CofExpectedSize(u32 layers, u32 frames, u32 directions) {
  return COF_HEADER_SIZE + COF_LAYER_SIZE * layers + frames + directions * frames * layers;
}

// The getters below read by offset without knowing the size, so data must pass here first. A file
// longer than its counts require is accepted.
bool CofCheck(const u8* data, u32 size, const char** why) {
  const char* reason = nullptr;
  if (!data || size < COF_HEADER_SIZE) {
    reason = "it is shorter than its header";
  } else {
    const u32 layers = data[offsetof(CofHeader, layers)];
    const u32 frames = data[offsetof(CofHeader, frames)];
    const u32 directions = data[offsetof(CofHeader, directions)];
    if (layers == 0 || frames == 0 || directions == 0) {
      reason = "it has no layers, frames or directions";
    } else if (directions > COF_MAX_DIRECTIONS) {
      reason = "it has more than 64 directions";
    } else if (size < CofExpectedSize(layers, frames, directions)) {
      reason = "it is shorter than its layers, frames and directions";
    } else {
      const u8* order = OrderTable(data);
      for (u32 i = 0; i < directions * frames * layers; ++i)
        if (order[i] >= COF_COMPONENTS) {
          reason = "a layer order names a component of 16 or more";
          break;
        }
    }
  }
  if (why) *why = reason;
  return reason == nullptr;
}

u32 CofGetLayerCount(const u8* cof) { return cof[offsetof(CofHeader, layers)]; }
u32 CofGetFrameCount(const u8* cof) { return cof[offsetof(CofHeader, frames)]; }
u32 CofGetDirectionCount(const u8* cof) { return cof[offsetof(CofHeader, directions)]; }
// A file inside a pack can start at any byte offset, so its 32-bit fields go through KLoad32; the
// cast lets the box have negative edges.
i32 CofGetBoxLeft(const u8* cof) { return static_cast<i32>(KLoad32(cof + offsetof(CofHeader, boxLeft))); }
i32 CofGetBoxRight(const u8* cof) { return static_cast<i32>(KLoad32(cof + offsetof(CofHeader, boxRight))); }
i32 CofGetBoxTop(const u8* cof) { return static_cast<i32>(KLoad32(cof + offsetof(CofHeader, boxTop))); }
i32 CofGetBoxBottom(const u8* cof) { return static_cast<i32>(KLoad32(cof + offsetof(CofHeader, boxBottom))); }

const u8* CofGetFrameOrder(const u8* cof, u32 direction, u32 frame) {
  if (!cof) return nullptr;
  const u32 frames = CofGetFrameCount(cof);
  if (frame >= frames || direction >= CofGetDirectionCount(cof)) return nullptr;
  // Points at one component byte for each layer, with no terminator. With 10 frames and 3 layers,
  // direction 2, frame 4 starts at byte (20 + 4) * 3 = 72.
  return OrderTable(cof) + (frames * direction + frame) * CofGetLayerCount(cof);
}

u32 CofLayerCastsShadow(const u8* cof, u32 component) {
  const u8* layer = LayerOf(cof, component);
  return layer ? layer[offsetof(CofLayerRecord, shadow)] : 0;
}
u32 CofLayerIsSelectable(const u8* cof, u32 component) {
  const u8* layer = LayerOf(cof, component);
  return layer ? layer[offsetof(CofLayerRecord, selectable)] : 0;
}
u32 CofLayerHasOwnBlend(const u8* cof, u32 component) {
  const u8* layer = LayerOf(cof, component);
  return layer ? layer[offsetof(CofLayerRecord, ownBlend)] : 0;
}
u32 CofLayerGetBlend(const u8* cof, u32 component) {
  const u8* layer = LayerOf(cof, component);
  // A component without a layer gets 5 here, where the three queries above give 0.
  return layer ? layer[offsetof(CofLayerRecord, blend)] : 5;
}

u32 CofCacheHash(const char* name) {
  if (std::strlen(name) >= COF_NAME_SIZE) ERROR_HALT(__LINE__);
  const u32 h = KStrHash(name, KSTR_HASH_NO_FOLD, 0);
  // Folds all four bytes of the hash into the low one before the mask, which needs COF_BUCKETS to
  // be a power of two.
  return (h ^ (h >> 8) ^ (h >> 16) ^ (h >> 24)) & (COF_BUCKETS - 1);
}

void CofNameFromPath(const char* path, char* name, u32 size) {
  if (size == 0) return;
  name[0] = 0;
  const size_t length = std::strlen(path);
  // Takes a dot and three characters off the end, so DATA\A1.cof gives A1. Other endings leave the
  // name empty.
  if (length < 4 || path[length - 4] != '.') return;
  const char* slash = std::strrchr(path, '\\');
  const char* first = slash ? slash + 1 : path;
  const char* end = path + length - 4;
  if (first > end) return;
  const size_t n = static_cast<size_t>(end - first) < size - 1 ? static_cast<size_t>(end - first) : size - 1;
  std::memcpy(name, first, n);
  name[n] = 0;
}

namespace {

// The zero-padded 8-byte key of a path; false for a name of 8 or more.
bool KeyOfPath(const char* path, char key[COF_NAME_SIZE]) {
  char name[260];
  CofNameFromPath(path, name, sizeof(name));
  if (std::strlen(name) >= COF_NAME_SIZE) return false;
  // The zeros behind the name matter, as FindKey compares all 8 bytes.
  std::memset(key, 0, COF_NAME_SIZE);
  std::memcpy(key, name, std::strlen(name));
  return true;
}

// Two 32-bit compares cover the whole field, letter case and padding included, so a name in a pack
// must be zero-padded as well to be found.
CofCacheEntry* FindKey(CofCache* cache, const char key[COF_NAME_SIZE]) {
  for (CofCacheEntry* e = cache->heads[CofCacheHash(key)]; e; e = e->next)
    if (KLoad32(reinterpret_cast<const u8*>(e->name)) == KLoad32(reinterpret_cast<const u8*>(key)) &&
        KLoad32(reinterpret_cast<const u8*>(e->name) + 4) == KLoad32(reinterpret_cast<const u8*>(key) + 4))
      return e;
  return nullptr;
}

}  // namespace

CofCacheEntry* CofCacheFind(CofCache* cache, const char* path) {
  char key[COF_NAME_SIZE];
  if (!KeyOfPath(path, key)) return nullptr;
  return FindKey(cache, key);
}

CofCacheEntry* CofCacheLoad(CofCache* cache, const char* path) {
  char key[COF_NAME_SIZE];
  if (!KeyOfPath(path, key)) {
    LogPrintf("The animation file %s cannot be read: its name has 8 or more characters.", path);
    return nullptr;
  }
  // Null here means that the file is already cached, not that it failed; CofCacheFind gives the
  // entry.
  if (FindKey(cache, key)) return nullptr;
  u32 size = 0;
  u8* data = static_cast<u8*>(ArchiveLoadFile(VqWinGetDataArchive(0), path, &size));
  if (!data) return nullptr;
  const char* why = nullptr;
  if (!CofCheck(data, size, &why)) {
    LogPrintf("The animation file %s cannot be read: %s.", path, why);
    MEM_FREE(data);
    return nullptr;
  }
  auto* entry = static_cast<CofCacheEntry*>(MEM_ALLOC(sizeof(CofCacheEntry)));
  std::memset(entry, 0, sizeof(*entry));
  // Marks an entry that owns its memory: CofCacheClear frees its data and the entry singly, and
  // takes off the same COF_ENTRY_COST + size.
  entry->flags = COF_ENTRY_ALONE;
  entry->size = size;
  std::memcpy(entry->name, key, COF_NAME_SIZE);
  entry->data = data;
  LinkEntry(cache, entry);
  gCofMemory += COF_ENTRY_COST + size;
  return entry;
}

bool CofPackCheck(const u8* bytes, u32 size, const char** why) {
  const char* reason = nullptr;
  u32 offset = 0;
  while (!reason && offset < size) {
    if (size - offset < COF_PACK_RECORD_SIZE) {
      reason = "a record runs past its end";
      break;
    }
    const u8* record = bytes + offset;
    const u32 n = KLoad32(record + offsetof(CofPackRecord, size));
    // Compared with what is left rather than by adding to offset, since a huge n read from the
    // file could wrap the sum.
    if (n > size - offset - COF_PACK_RECORD_SIZE) {
      reason = "a record runs past its end";
    } else if (NameLength(reinterpret_cast<const char*>(record + offsetof(CofPackRecord, name))) >= COF_NAME_SIZE) {
      reason = "a record's name has 8 or more characters";
    } else if (!CofCheck(record + COF_PACK_RECORD_SIZE, n, &reason)) {
      // reason set
    }
    offset += COF_PACK_RECORD_SIZE + n;
  }
  if (!reason && size == 0) reason = "it holds no record";
  if (why) *why = reason;
  return reason == nullptr;
}

void CofCacheLoadPack(CofCache* cache, const char* path) {
  // A loaded cache keeps its pack; CofCacheClear must come before another act's pack can go in.
  if (cache->loaded) return;
  u32 size = 0;
  u8* bytes = static_cast<u8*>(ArchiveLoadFile(VqWinGetDataArchive(0), path, &size));
  if (!bytes) {
    LogPrintf("The act's animation pack %s cannot be read.", path);
    // A pack that cannot be read halts, while a malformed one is logged and leaves the cache
    // without it.
    ERROR_HALT(__LINE__);
  }
  const char* why = nullptr;
  if (!CofPackCheck(bytes, size, &why)) {
    LogPrintf("The act's animation pack %s is refused: %s.", path, why);
    MEM_FREE(bytes);
    return;
  }
  u32 count = 0;
  // Counts the records first so that the entries fit in one block. CofPackCheck has made sure that
  // the steps end exactly at size.
  for (u32 offset = 0; offset < size; ++count)
    offset += COF_PACK_RECORD_SIZE + KLoad32(bytes + offset + offsetof(CofPackRecord, size));
  auto* entries = static_cast<CofCacheEntry*>(MEM_ALLOC(sizeof(CofCacheEntry) * count));
  std::memset(entries, 0, sizeof(CofCacheEntry) * count);
  u32 offset = 0;
  for (u32 i = 0; i < count; ++i) {
    const u8* record = bytes + offset;
    CofCacheEntry* e = &entries[i];
    e->size = KLoad32(record + offsetof(CofPackRecord, size));
    std::memcpy(e->name, record + offsetof(CofPackRecord, name), COF_NAME_SIZE);
    // Points into the pack, so bytes must live as long as the entries. Their flags stay 0, and
    // CofCacheClear frees the two blocks whole instead of entry by entry.
    e->data = record + COF_PACK_RECORD_SIZE;
    LinkEntry(cache, e);
    offset += COF_PACK_RECORD_SIZE + e->size;
  }
  cache->pack = bytes;
  cache->packSize = size;
  cache->packEntries = entries;
  gCofMemory += size;
  cache->loaded = 1;
}

void CofCacheClear(CofCache* cache) {
  for (CofCacheEntry*& head : cache->heads) {
    for (CofCacheEntry* e = head; e;) {
      CofCacheEntry* next = e->next;
      if (e->flags & COF_ENTRY_ALONE) {
        gCofMemory -= COF_ENTRY_COST + e->size;
        MEM_FREE(const_cast<u8*>(e->data));
        MEM_FREE(e);
      }
      e = next;
    }
  }
  gCofMemory -= cache->packSize;
  if (cache->pack) MEM_FREE(cache->pack);
  if (cache->packEntries) MEM_FREE(cache->packEntries);
  // Also clears loaded and the bucket heads, so the cache can take a new pack. Entry pointers
  // handed out earlier are dead by now.
  std::memset(cache, 0, sizeof(*cache));
}

void GfxLoadActCofPack(u32 act) {
  static const char* const kPacks[5] = {"cmncof_a1.vq", "cmncof_a2.vq", "cmncof_a3.vq", "cmncof_a4.vq",
                                        "cmncof_a6.vq"};
  // Acts count from 0, and bits above the low byte are ignored: act 0x102 selects index 2.
  const u32 index = act & 0xFF;
  if (index >= 5) ERROR_HALT(__LINE__);
  char path[260];
  std::snprintf(path, sizeof(path), "%s\\%s", "DATA\\GLOBAL", kPacks[index]);
  CofCacheLoadPack(&ActCofCache, path);
}

void GfxFreeActCofCache() { CofCacheClear(&ActCofCache); }
void GfxFreePlayerCofCache() { CofCacheClear(&PlayerCofCache); }

void GfxInit(u32 budget) {
  gCofBudget = budget;
  // Zeroes the caches without freeing, so this must run before the first load or after
  // GfxShutdown, or their entries would leak.
  std::memset(&PlayerCofCache, 0, sizeof(PlayerCofCache));
  std::memset(&ActCofCache, 0, sizeof(ActCofCache));
  gCharArchiveMissing = VqWinIsCharArchiveMissing() ? 1 : 0;
  GfxPreloadInit();
  gStarted = 1;
}

void GfxShutdown() {
  CofCacheClear(&PlayerCofCache);
  CofCacheClear(&ActCofCache);
  GfxPreloadShutdown();
  gStarted = 0;
}

u32 GfxIsStarted() { return gStarted; }
u32 GfxIsCharArchiveMissing() { return gCharArchiveMissing; }

u32 GfxGetCofMemory() { return gCofMemory; }
u32 GfxGetCofMemoryBudget() { return gCofBudget; }
