// Sound files in memory: loaded at once or in the background on demand, kept
// under a byte budget by unloading the least recently used rows, preloaded
// for the rows units and the environment will need and the "Cache" rows.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr i32 SOUND_PRELOAD_LAST_ROW = 2933;
inline constexpr u32 SOUND_MAX_IN_FLIGHT = 15;

// Empties the cache's counters (every sound start-up).
void SoundCacheReset();
void SoundDataLoad(i32 row, BOOL wait, BOOL protectRecent);
void SoundDataFinishAsync(i32 row);
void SoundDataUnload(i32 row);
BOOL SoundDataEvict(u32 need, BOOL force, BOOL protectRecent);
void SoundDataTouch(i32 row);
void SoundDataPreload(u32 now);
void SoundGroupAddRef(i32 row, i32 delta);
void SoundGroupClearRef(i32 row);
void SoundSetMemoryBudget(u32 bytes);
u32 SoundGetMemoryBudget();
u32 SoundGetLoadedBytes();
u32 SoundGetLoadsInFlight();
// The least recently used row of the use list (0 when empty).
i32 SoundGetOldestRow();
