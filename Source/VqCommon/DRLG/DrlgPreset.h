// Preset map files of the level generator, shared through a cache keyed by
// path: every slot that holds a map holds one reference to it. Until the
// generator reads maps, a map record holds the file's bytes whole and no
// clusters.
#pragma once

#include "Platform/PlatTypes.h"

struct LvlSubRecord;

struct DrlgPresetFile {
  i32 nClusters;  // pieces of substitution the map holds; 0 until maps are read
  u8* pbFile;     // the whole file (MemAlloc)
  u32 nFileSize;
};

// Stores the map of the path in *slot: a cached path gains a reference, a new
// one is read whole (a file that cannot be read ends the program with its
// path). option is 0.
void DrlgPresetFileLoad(DrlgPresetFile** slot, i32 option, const char* path);
// Drops the slot's reference (an empty slot is ignored), freeing the map with
// its last one, and clears the slot.
void DrlgPresetFileRelease(DrlgPresetFile** slot);
// Maps in the cache and references they hold (tests and leak checks).
i32 DrlgPresetFileCacheCount(i32* references);

// Frees the run-time substitution state the generator keeps in a
// substitution row; none is built yet, so there is nothing to free.
void DrlgTileSubFreeState(LvlSubRecord* record);
