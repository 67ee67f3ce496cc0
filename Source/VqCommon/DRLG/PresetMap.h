// Preset map files: the reader of every file version, and the process-wide
// cache that shares each parsed file between games by name. Games on other
// threads read a cached file's layers at the same time; the only writes into
// them are ORs through grid views (DrlgGrid.h), which are atomic.
#pragma once

#include "Platform/PlatTypes.h"

struct PresetUnit;

inline constexpr i32 PRESETMAP_MAX_WALL_LAYERS = 4;
inline constexpr i32 PRESETMAP_MAX_FLOOR_LAYERS = 2;
inline constexpr i32 PRESETMAP_CLUSTER_VALUES = 6;  // x, y, width, height, unset (0), extra
inline constexpr i32 PRESETMAP_NAME_SIZE = 260;

struct PresetMapFile {
  i32 dwTagType;
  u8* pFileData;             // the loaded file (MemAlloc)
  i32 nSizeX;                // tiles; a layer row has nSizeX + 1 cells
  i32 nSizeY;
  i32 nWallLayers;
  i32 nFloorLayers;
  u32* pOrientationLayers[PRESETMAP_MAX_WALL_LAYERS];
  u32* pWallLayers[PRESETMAP_MAX_WALL_LAYERS];
  u32* pFloorLayers[PRESETMAP_MAX_FLOOR_LAYERS];
  u32* pShadowLayer;
  u32* pTagLayer;            // null without a tag layer
  i32 nClusters;
  i32* pClusters;            // PRESETMAP_CLUSTER_VALUES a group
  PresetUnit* ptPresetUnits; // newest first, game squares from the map's corner
  // The cells of every layer in one aligned block, read from the file's
  // little-endian words; the layer pointers point into it.
  u32* pCellBlock;
  u32 nFileSize;
  i32 nVersion;
  i32 nAct;                  // 0..4
};

// A unit's walking path from the file; the points follow the record in its
// block.
struct PresetUnitPathPoint {
  i32 nAction;
  i32 nX;
  i32 nY;
};
struct PresetUnitPath {
  i32 nPoints;
  PresetUnitPathPoint* pPoints;
};

struct PresetFileCacheEntry;

// ---- the cache ----------------------------------------------------------------------
// Stores the named map in *out: a cached name (compared with case) gains a
// reference, a new one is read while the cache is locked. A file that cannot
// be opened or that is broken gets no entry: false, *out null, the reason in
// why (with the name).
bool PresetTryGetMapFile(PresetMapFile** out, void* archive, const char* name, char* why, u32 whySize);
// The same for callers that cannot go on without the map: a broken or
// missing map logs its name and reason and ends the program through the
// data-table loader's fatal for broken data.
void PresetGetMapFile(PresetMapFile** out, void* archive, const char* name);
// Drops one reference (a null pointer is ignored); the last one frees the file
// after the lock is left. Clears the pointer.
void PresetReleaseMapFile(PresetMapFile** file);
PresetFileCacheEntry* PresetFindCacheEntry(const char* name);
void PresetLockCache();
void PresetUnlockCache();
// Files in the cache and the references they hold (tests and leak checks).
i32 PresetMapCacheCount(i32* references);
// Files read into the cache so far (each read is one parse).
i32 PresetMapReadCount();

// ---- the reader ---------------------------------------------------------------------
// Loads the file through the archives and parses it into a zeroed record;
// false with the reason, the record left empty.
bool PresetReadMapFile(PresetMapFile* record, void* archive, const char* name, char* why, u32 whySize);
// Parses a loaded file; the record takes the buffer (MemAlloc) whatever the
// result. Every count and layer is checked against size; false with the
// reason and nothing kept.
bool PresetParseMapFile(PresetMapFile* record, u8* data, u32 size, char* why, u32 whySize);
// Frees the file bytes, cells, groups, units with their paths, and the record.
void PresetFreeMapFile(PresetMapFile* record);
// The parts of a record without the record itself.
void PresetFreeMapContents(PresetMapFile* record);
// Old orientation numbers (files before version 7) to the current ones.
void PresetConvertOrientations(u32* cells, i32 count);
i32 PresetGetDefCount();
