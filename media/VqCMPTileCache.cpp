/*
 * Reads tile block areas from their files when asked and holds them in a byte-limited cache, and
 * keeps a linked list of loaded tile files by path. A request that misses opens the tile's file,
 * reads the area into a new entry and passes it to VqCMPTileRelocateBlocks; when the cache lets
 * the entry go, DropTile detaches it from the tile. The list is walked under gProjectLock, while
 * the cache takes no lock. Cached entries name tiles that belong to the listed files, so files
 * must be freed while the cache is still running.
 */
#include "media/VqCMPTileCache.h"

#include <cstdio>
#include <cstring>

#include "Platform/PlatLock.h"
#include "Source/Corbel/Src/ErrorManager.h"
#include "Source/Corbel/Src/FileSystem.h"
#include "Source/Corbel/Src/LogManager.h"
#include "Source/Corbel/Src/MemPool.h"
#include "Source/Corbel/Src/Support.h"
#include "Tessel/KBytes.h"
#include "media/LRUCache.h"
#include "media/VqCMPTile.h"

namespace {

LRUCache gCache;
u32 gCacheStarted = 0;
// The capacity asked for at the start, kept for the statistics; the size test on a tile uses
// gCache.byteLimit instead.
u32 gCapacity = 0;
u32 gStatCount1 = 0, gStatCount2 = 0;
TileProject* gProjects = nullptr;  // newest first
// The registry is shared by the level builders of the client and of a hosted
// game's server thread; the tile data cache is the drawing thread's alone.
PlatCritSect gProjectLock;

// The cache calls this for an entry it lets go; the owner is the tile that was given to
// LRUCacheAlloc.
void DropTile(LRUCacheEntry* entry) { VqCMPTileDropBlocks(static_cast<TileHandle*>(entry->owner)); }

// Tells by address whether the entry is a slot of gCache. Only such entries may be passed to the
// LRU functions; a tile can also carry an entry that is not from here.
bool InCache(const LRUCacheEntry* entry) {
  return gCacheStarted && gCache.entries && entry >= gCache.entries && entry < gCache.entries + gCache.slotCount;
}

// The tile keeps no blocks from now on; one log line says why.
u32 RefuseTile(TileHandle* tile, const char* why, u32 value) {
  LogPrintf("Tile %u %u %u of %s left without blocks: %s %u", KLoad32(tile->record + TILE_ORIENTATION),
            KLoad32(tile->record + TILE_MAIN_INDEX), KLoad32(tile->record + TILE_SUB_INDEX),
            tile->file ? tile->file->name : "(no file)", why, value);
  // From here on VqCMPGetTileData gives 0 before it opens the file, so neither the read nor the
  // log line is repeated.
  tile->refused = 1;
  return 0;
}

// Reads count bytes at offset of an open file; false on any shortfall.
bool ReadAt(HKFILE file, u32 offset, void* buffer, u32 count) {
  if (FileSetPosition(file, static_cast<i32>(offset), nullptr, FILE_SEEK_BEGIN) == FILE_INVALID_POSITION) return false;
  u32 got = 0;
  return FileReadEx(file, buffer, count, &got, nullptr, nullptr, 0) && got == count;
}

}  // namespace

void VqCMPStartTileCache(PoolSystem* pool, u32 capacity) {
  // Must come before LRUCacheInit sets gCache up anew, while the old entries can still be matched
  // to their tiles.
  if (gCacheStarted) LRUCacheFlush(&gCache);
  gCapacity = capacity;
  LRUCacheInit(&gCache, pool, capacity, DropTile, TILE_CACHE_ENTRIES);
  gCacheStarted = 1;
}

void VqCMPTileShutdown(u32 flush) {
  // The files go first, each returning its tiles' entries while the cache lives.
  VqCMPTileProjectFreeAll();
  if (gCacheStarted) {
    if (flush) VqCMPFlushTileCache();
    LRUCacheFlush(&gCache);
    // With the entries pointer null and the started flag clear, InCache answers false for any
    // entry a tile might still hold.
    std::memset(&gCache, 0, sizeof(gCache));
    gCacheStarted = 0;
    gCapacity = 0;
  }
}

// Tests the cheap cases first: an entry already held, an area already in memory, then a tile with
// no blocks or an earlier refusal. Only a real miss goes to the file.
u32 VqCMPGetTileData(TileHandle* tile) {
  if (!tile || !tile->record) ERROR_HALT(__LINE__);
  if (tile->cacheEntry) {
    // Touching marks the area as recently used; an entry from outside gCache just counts as
    // present.
    if (InCache(tile->cacheEntry)) LRUCacheTouch(&gCache, tile->cacheEntry);
    return 1;
  }
  if (tile->area) return 1;  // a whole file in memory: the area lies in its image
  const u32 count = KLoad32(tile->record + TILE_BLOCK_COUNT);
  const u32 at = KLoad32(tile->record + TILE_AREA_OFFSET), length = KLoad32(tile->record + TILE_AREA_LENGTH);
  if (count == 0 || tile->refused) return 0;
  // The tile is not marked refused here, so the same request can succeed once the cache has
  // started.
  if (!gCacheStarted) {
    static bool told = false;
    if (!told) LogPrintf("Tile data asked for before the tile data cache started");
    told = true;
    return 0;
  }
  // An area exactly as large as the limit is refused too, and so is a tile that counts blocks but
  // gives them no bytes.
  if (length == 0 || length >= gCache.byteLimit) return RefuseTile(tile, "block area larger than the cache, bytes", length);
  if (!tile->file) return RefuseTile(tile, "no file, area at", at);
  HKFILE file = nullptr;
  if (!ArchiveOpenFile(nullptr, tile->file->name, &file, 0)) return RefuseTile(tile, "file does not open, area at", at);
  const u32 size = FileGetSize(file, nullptr);
  // Added in 64 bits, so a large offset cannot wrap below the file size.
  if (static_cast<u64>(at) + length > size) {
    FileClose(file);
    return RefuseTile(tile, "block area past the end of the file, at", at);
  }
  // The entry is taken only after the size and open checks, so a request that cannot succeed does
  // not claim cache room.
  LRUCacheEntry* entry = LRUCacheAlloc(&gCache, length, tile);
  std::memset(entry->data, 0, length);
  const bool read = ReadAt(file, at, entry->data, length);
  FileClose(file);
  // The tile gets its cacheEntry only when both the read and the relocation succeed; the failure
  // path below relies on it still being unset.
  if (read && VqCMPTileRelocateBlocks(tile, static_cast<const u8*>(entry->data), length)) {
    tile->cacheEntry = entry;
    return 1;
  }
  entry->owner = nullptr;  // never shown to a renderer: no release callback
  LRUCacheRelease(&gCache, entry);
  // With the owner cleared DropTile does not run for this tile, so its area fields are reset here;
  // otherwise they could point into a released entry.
  tile->area = nullptr;
  tile->areaLength = 0;
  if (!read) return RefuseTile(tile, "block area unreadable, bytes", length);
  tile->refused = 1;  // RelocateBlocks logged the reason
  return 0;
}

u32 VqCMPReleaseTileData(TileHandle* tile) {
  if (!tile) ERROR_HALT(__LINE__);
  if (!tile->cacheEntry) return 0;
  if (InCache(tile->cacheEntry))
    LRUCacheRelease(&gCache, tile->cacheEntry);  // its drop tells the renderers and clears the tile
  else
    VqCMPTileDropBlocks(tile);
  return 0;
}

void VqCMPReleaseTileFileData(TileFile* file) {
  if (!file) ERROR_HALT(__LINE__);
  for (u32 i = 0; i < file->count; ++i)
    if (file->tiles[i].cacheEntry) VqCMPReleaseTileData(&file->tiles[i]);
}

void VqCMPFlushTileCache() {
  // The loop below ends only because each release with a null entry lowers entriesUsed.
  if (!gCacheStarted) return;
  while (gCache.entriesUsed) LRUCacheRelease(&gCache, nullptr);
}

void VqCMPGetTileCacheStats(u32* capacity, u32* count1, u32* count2, i32* percentage) {
  if (capacity) *capacity = gCapacity;
  if (count1) *count1 = gStatCount1;
  if (count2) *count2 = gStatCount2;
  // The product is made in 64 bits, since bytes x 100 passes u32 at about 43 million bytes. 300
  // bytes used of 1200 give 25.
  if (percentage)
    *percentage = gCapacity && gCacheStarted ? static_cast<i32>(static_cast<u64>(gCache.bytesUsed) * 100 / gCapacity)
                                             : -1;
}

void VqCMPResetTileCacheStats() { gStatCount1 = gStatCount2 = 0; }

// ---- registry ---------------------------------------------------------------------------

namespace {

// The header's load size of an open file, 0 with a log line when refused.
u32 LoadSize(HKFILE file, const char* path) {
  const u32 size = FileGetSize(file, nullptr);
  u8 header[TILE_FILE_HEADER_SIZE];
  if (size < TILE_FILE_HEADER_SIZE || !ReadAt(file, 0, header, TILE_FILE_HEADER_SIZE)) {
    LogPrintf("Tile file %s refused: %u bytes hold no header", path, size);
    return 0;
  }
  // The tile count is at 0x10C: 10 tiles need 276 + 10 x 96 = 1236 bytes. In 64 bits a huge count
  // cannot wrap and pass the test, and once it has passed, the result fits u32.
  const u64 need = TILE_FILE_HEADER_SIZE + static_cast<u64>(KLoad32(header + 0x10C)) * TILE_RECORD_SIZE;
  if (need > size) {
    LogPrintf("Tile file %s refused: %u tile records pass its %u bytes", path, KLoad32(header + 0x10C), size);
    return 0;
  }
  return static_cast<u32>(need);
}

TileProject* FindProject(const char* path) {
  // The caller must hold gProjectLock. Paths are compared byte for byte, so another spelling of
  // the same path is a separate project.
  for (TileProject* p = gProjects; p; p = p->next)
    if (std::strcmp(p->path, path) == 0) return p;
  return nullptr;
}

}  // namespace

u32 VqCMPTileFileGetLoadSize(const char* path) {
  if (!path) ERROR_HALT(__LINE__);
  HKFILE file = nullptr;
  if (!ArchiveOpenFile(nullptr, path, &file, 0)) return 0;
  const u32 size = LoadSize(file, path);
  FileClose(file);
  return size;
}

TileFile* VqCMPTileProjectLoad(TileFindTable** table, const char* path) {
  if (!table || !path) ERROR_HALT(__LINE__);
  // Held through the whole load, so two threads asking for one path cannot both load it.
  PlatCritSectLock lock(gProjectLock);
  *table = nullptr;
  // The longest path taken is 259 characters plus its end. A longer one is refused before it is
  // registered.
  if (std::strlen(path) >= TILE_PROJECT_PATH) {
    LogPrintf("Tile file %s refused: a path of %u characters or more", path, TILE_PROJECT_PATH);
    return nullptr;
  }
  // A hit may be a path that failed earlier; then both the table and the file are null.
  if (TileProject* p = FindProject(path)) {
    *table = p->table;
    return p->file;
  }
  auto* p = static_cast<TileProject*>(MEM_ALLOC(sizeof(TileProject)));
  std::memset(p, 0, sizeof(*p));
  std::snprintf(p->path, sizeof(p->path), "%s", path);
  p->next = gProjects;
  gProjects = p;  // a refused file stays registered without a file

  HKFILE file = nullptr;
  if (!ArchiveOpenFile(nullptr, path, &file, 0)) return nullptr;
  const u32 size = LoadSize(file, path);
  if (size) {
    p->buffer = static_cast<u8*>(MEM_ALLOC(size));
    std::memset(p->buffer, 0, size);
    char why[160];
    if (!ReadAt(file, 0, p->buffer, size))
      LogPrintf("Tile file %s refused: its %u bytes of records are unreadable", path, size);
    else if (VqCMPTileFileParse(p->buffer, size, &p->file, path, why, sizeof(why)))
      p->table = VqCMPTileFileBuildFindTable(p->file);
  }
  FileClose(file);
  // Without a parsed file nothing needs the bytes, but the project itself stays in the list to
  // answer later requests.
  if (!p->file && p->buffer) {
    MEM_FREE(p->buffer);
    p->buffer = nullptr;
  }
  *table = p->table;
  return p->file;
}

// Null means either a path not registered or one whose file was refused.
TileFindTable* VqCMPTileProjectFind(const char* path) {
  if (!path) ERROR_HALT(__LINE__);
  PlatCritSectLock lock(gProjectLock);
  TileProject* p = FindProject(path);
  return p ? p->table : nullptr;
}

void VqCMPTileProjectFreeAll() {
  PlatCritSectLock lock(gProjectLock);
  while (TileProject* p = gProjects) {
    gProjects = p->next;
    // The file goes before the buffer it was parsed from.
    if (p->file) VqCMPTileFileFree(p->file, 0);
    TileFindTableFree(p->table);
    if (p->buffer) MEM_FREE(p->buffer);
    MEM_FREE(p);
  }
}

u32 VqCMPTileProjectForEachTile(TileProjectVisit visit, void* value) {
  if (!visit) ERROR_HALT(__LINE__);
  PlatCritSectLock lock(gProjectLock);
  u32 calls = 0;
  // The lock stays held during the visits, and projects without a file are passed over.
  for (TileProject* p = gProjects; p; p = p->next)
    for (u32 i = 0; p->file && i < p->file->count; ++i, ++calls) visit(&p->file->tiles[i], value);
  return calls;
}

TileProject* VqCMPTileProjectOfTile(const TileHandle* tile) {
  if (!tile) return nullptr;
  PlatCritSectLock lock(gProjectLock);
  // Finds the owner by address: the tile must lie inside the file's tiles array, so a copy of a
  // handle is not found.
  for (TileProject* p = gProjects; p; p = p->next)
    if (p->file && tile >= p->file->tiles && tile < p->file->tiles + p->file->count) return p;
  return nullptr;
}

// ---- a level's set of files --------------------------------------------------------------

TileFile* VqCMPTileFileLoad(TileFileSet* set, const char* path) {
  if (!set || !path) ERROR_HALT(__LINE__);
  // The slot is found before the load, so a full set halts without loading anything. It is filled
  // only when a file comes back.
  u32 slot = 0;
  while (slot < TILE_FILE_SET_SLOTS && set->slot[slot]) ++slot;
  if (slot == TILE_FILE_SET_SLOTS) ERROR_HALT(__LINE__);
  TileFindTable* table = nullptr;
  TileFile* file = VqCMPTileProjectLoad(&table, path);
  if (file) set->slot[slot] = table;
  return file;
}

// Empties one slot and leaves the file registered until VqCMPTileProjectFreeAll. A file loaded
// twice into a set takes two slots and needs two calls.
void VqCMPTileFileUnload(TileFileSet* set, TileFile* file) {
  if (!file) return;
  if (!set) ERROR_HALT(__LINE__);
  const TileFindTable* table = VqCMPTileProjectFind(file->name);
  if (!table) return;
  for (TileFindTable*& slot : set->slot)
    if (slot == table) {
      slot = nullptr;
      return;
    }
}
