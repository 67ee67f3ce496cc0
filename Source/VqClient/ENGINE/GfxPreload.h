// Animation preloading: the images of every layer of the composites of the
// units around the controlled unit are asked of the sprite cache ahead of
// their first draw, mode by mode, with a per-class record of which modes are
// done and which are queued; and a table-free road that loads every mode of
// one monster class at once.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct MonStatsRecord;

inline constexpr u32 GFX_PRELOAD_MODES = 20;
inline constexpr u32 GFX_PRELOAD_PLAYER_CLASSES = 7;

// One class: done flags by mode, then queued flags by mode.
struct AnimPreloadRow {
  u32 done[GFX_PRELOAD_MODES];
  u32 queued[GFX_PRELOAD_MODES];
};
static_assert(sizeof(AnimPreloadRow) == 40 * sizeof(u32));

// Both tables empty, the monster one sized by the monster table (game start).
void GfxPreloadInit();
void GfxPreloadShutdown();
// The class's monster row; null outside the monster table or before the init.
AnimPreloadRow* GfxGetMonsterPreloadRow(i32 classId);
// The class's done flags, one per mode; null as above.
const u32* ClientGetMonsterGfxInfo(i32 classId);

// The images of every layer of the unit's composite of a mode at the unit's
// direction and frame 0: 1 all there, 0 some still loading (or no
// composite), -1 a background request was refused.
i32 GfxLoadAnimBlock(Unit* unit, u32 mode, u32 async);
void GfxPreloadMonsterAnim(Unit* unit, u32 mode, u32 async);
void GfxPreloadPlayerAnim(Unit* unit, u32 mode, u32 async);
// Every listed mode the unit's class has.
void GfxPreloadMonsterUnit(Unit* unit, u32 async);
// One pass over the units of the controlled unit's room and its neighbours.
void GfxPreloadPass(u32 async);
// From the client frame: a pass at most every 600 ms (every frame while the
// loading passes run).
void GfxPreloadTick(u32 async);
// The two passes of the loading screen, blocking then in the background.
void GfxPreloadForLoading();
// A monster just made by the server's word: its current mode starts over.
void GfxPreloadNewMonster(Unit* unit);
// Every listed mode of a class without a unit, through the act's COF cache.
void GfxPreloadMonsterClass(i32 classId, u32 async);
// The class's COF path for a mode and its weapon class (four characters and
// a NUL); 0 (nothing written) outside the table.
u32 GfxGetMonsterCofPath(i32 classId, u32 mode, char* path, u32 size, char* weaponClass);
