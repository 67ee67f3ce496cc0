// The codec's tile data cache (block areas of drawn tiles, read from their
// files on demand and dropped least recently used first) and its registry of
// loaded tile files, one per path, which owns every file loaded through it.
#pragma once

#include "Platform/PlatTypes.h"

struct PoolSystem;
struct TileFile;
struct TileFindTable;
struct TileHandle;

inline constexpr u32 TILE_CACHE_ENTRIES = 4096;
inline constexpr u32 TILE_PROJECT_PATH = 260;

// One registered path. A file that could not be loaded is kept with no file,
// so it is refused (and logged) once.
struct TileProject {
  char path[TILE_PROJECT_PATH];
  TileFile* file;
  TileFindTable* table;
  u8* buffer;  // header and records, the file's bytes
  TileProject* next;
};

// ---- tile data cache ---------------------------------------------------------------

// Starts (or restarts, dropping what it held) the cache on the pool.
void VqCMPStartTileCache(PoolSystem* pool, u32 capacity);
// Frees every registered file and stops the cache; with flush set the cached
// areas are dropped first (their tiles are told either way).
void VqCMPTileShutdown(u32 flush);
// Makes the tile's block area present: 1 when it is. A tile without blocks, or
// whose area is refused (file missing, area past the file's end or larger than
// the cache, blocks that fail the check), gives 0; a refused tile is logged
// once and not read again.
u32 VqCMPGetTileData(TileHandle* tile);
// Returns the tile's entry to the cache (the release callback is told); 0.
u32 VqCMPReleaseTileData(TileHandle* tile);
void VqCMPReleaseTileFileData(TileFile* file);
// Drops every cached area; the cache stays started.
void VqCMPFlushTileCache();
// Percentage = bytes in use x 100 / capacity, -1 without a capacity; the two
// counts stay 0 until reset (no caller counts them).
void VqCMPGetTileCacheStats(u32* capacity, u32* count1, u32* count2, i32* percentage);
void VqCMPResetTileCacheStats();

// ---- tile file registry --------------------------------------------------------------
// One lock guards the registry: level builders on several threads may load.

// 276 + 96 x the tile count of the file's header; 0 (logged) when it does not
// open, is shorter than its header, or its records pass its end.
u32 VqCMPTileFileGetLoadSize(const char* path);
// The registered file of the path, loaded, parsed and given its find table on
// its first request; null (logged once) when it cannot be loaded.
TileFile* VqCMPTileProjectLoad(TileFindTable** table, const char* path);
TileFindTable* VqCMPTileProjectFind(const char* path);
void VqCMPTileProjectFreeAll();
using TileProjectVisit = void (*)(TileHandle* tile, void* value);
// Every tile of every registered file, newest file first; the number of calls.
u32 VqCMPTileProjectForEachTile(TileProjectVisit visit, void* value);
TileProject* VqCMPTileProjectOfTile(const TileHandle* tile);
