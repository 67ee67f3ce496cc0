/*
 * Creates, places, builds and releases the levels of one act. Levels sit in a list and are made on
 * first request by id; a separate build step lets a builder, chosen by level id or by type, fill
 * them with rooms. A level's random sequence comes from one act-wide base plus its id, so it does
 * not depend on the order in which levels are made. Exit slots tie levels together: they spread
 * player references to direct neighbours, decide whether a level may be released and choose what
 * the automap builds. Idle levels lose their rooms but keep one saved bit per room for the
 * rebuild. The builder tables are shared by all games, while the rest of the state hangs off one
 * act's generator.
 */
#include "VqCommon/DRLG/Drlg.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Tessel/CCritSect.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/OutPlace.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"

namespace {

// The act's floor tiles, preloaded once per generator (acts 0..2).
const char* const kActTileFiles[] = {"Tiles\\Act1\\Town\\Floor.zi1", "Tiles\\Act2\\Town\\Ground.zi1",
                                     "Tiles\\ACT3\\Vazavi\\sets.zi1"};


// Steps first, then reads, so a call uses up exactly one step. Adding, dropping or reordering
// calls changes every later draw from the same seed.
u32 Roll(SeedRecord* seed) {
  SeedStep(seed);
  return SeedGetLow(seed);
}

// The guard matches the three file names above. A file that fails to load is only logged, and the
// act goes on without it.
void PreloadActTiles(Drlg* drlg) {
  if (drlg->bActNo > 2) return;
  char path[260];
  std::snprintf(path, sizeof(path), "%s\\%s", "DATA\\GLOBAL", kActTileFiles[drlg->bActNo]);
  if (!VqCMPTileFileLoad(&drlg->tActTiles, path)) LogPrintf("Act tile file %s cannot be loaded", path);
}

// The act's outdoor levels placed on one plane before any is built. A chain
// that cannot hold is a fault of the level rows, which the layout has named.
// An act made while no level table is loaded has no rows to place.
void RunActLayout(Drlg* drlg) {
  // Row 0 stands for the whole table here: no row 0 means no levels loaded.
  if (!DataTablesGetLevelDefsRecord(0)) return;
  if (!OutPlaceLayoutAct(drlg, drlg->bActNo))
    DataTablesFatalText(__LINE__, "Data table levels: act %d has no level layout (act seed %u)", drlg->bActNo,
                        drlg->dwActSeed);
}

constexpr i32 kTownLevels[] = {1, 40, 75, 103, 109};
// Counted in passes of DrlgReleaseIdleLevels, not in time: ten passes count it down to 0 and the
// eleventh tries the release.
constexpr i32 kReleaseDelay = 10;
// Bounds the writes into a level's tEntries, so it must not exceed that array.
constexpr i32 kMaxEntryPoints = 32;
constexpr i32 kMaxCentres = 9;

// Builders by DrlgType; installed at start-up, read by every game's thread.
std::atomic<const DrlgLevelBuilder*> gBuilders[DRLG_TYPES];

// Tests name the builder of single level ids. Test grids of several threads
// set them while other games read them: writers take the lock, readers only
// load.
constexpr i32 kOverrideSlots = 16;
// A slot is in use while its builder is set; the id means nothing otherwise. The id is stored
// before the builder's release store, so a reader that sees the builder through its acquire load
// also sees an id at least that recent.
struct BuilderOverride {
  std::atomic<i32> levelId;
  std::atomic<const DrlgLevelBuilder*> builder;
};
BuilderOverride gOverrides[kOverrideSlots];
CCritSect gOverrideLock;

// An override for the level id wins over the builder of its type. Null comes back for a type out
// of range or without a builder, and callers test for it.
const DrlgLevelBuilder* BuilderOf(const DrlgLevel* level) {
  for (const BuilderOverride& o : gOverrides) {
    const DrlgLevelBuilder* builder = o.builder.load(std::memory_order_acquire);
    if (builder && o.levelId.load(std::memory_order_relaxed) == level->eLevelId) return builder;
  }
  if (level->nDrlgType < 0 || level->nDrlgType >= DRLG_TYPES) return nullptr;
  return gBuilders[level->nDrlgType].load(std::memory_order_acquire);
}

// The exit slots of a level: its override record, else its LevelDefs row; a
// level without a row leads nowhere.
struct ExitSlots {
  // The two arrays run in parallel by slot. Level 0 marks an unused exit and warp -1 an exit
  // without a warp.
  i32 levels[LEVEL_VIS_MAX];
  i32 warps[LEVEL_VIS_MAX];
};

// An override record replaces both arrays as a whole; it is not merged with the table row slot by
// slot. The result is a copy, so callers can create levels while they walk it.
ExitSlots ExitSlotsOf(const Drlg* drlg, i32 levelId) {
  ExitSlots slots;
  if (const DrlgVisInfo* vis = DrlgFindVisInfo(drlg, levelId)) {
    std::memcpy(slots.levels, vis->nVis, sizeof(slots.levels));
    std::memcpy(slots.warps, vis->nWarp, sizeof(slots.warps));
  } else if (const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(levelId)) {
    std::memcpy(slots.levels, defs->nVis, sizeof(slots.levels));
    std::memcpy(slots.warps, defs->nWarp, sizeof(slots.warps));
  } else {
    // Warps need -1 here, not 0, because the centre collection takes anything but -1 as a warp.
    for (i32 s = 0; s < LEVEL_VIS_MAX; ++s) {
      slots.levels[s] = 0;
      slots.warps[s] = -1;
    }
  }
  return slots;
}

// The far edges are outside: x0 10 with width 8 holds 10 to 17. A width or height of 0 holds
// nothing. The sums are made in 64 bits so that extreme coordinates cannot overflow.
bool RectHolds(i32 x0, i32 y0, i32 w, i32 h, i32 x, i32 y) {
  return x >= x0 && static_cast<i64>(x) < static_cast<i64>(x0) + w && y >= y0 &&
         static_cast<i64>(y) < static_cast<i64>(y0) + h;
}

bool RoomHolds(const DrlgRoom* room, i32 x, i32 y) {
  return RectHolds(room->nTileX, room->nTileY, room->nTileWidth, room->nTileHeight, x, y);
}

// 1 when the Depend chain of the table from start comes back to target: the
// levels would create each other without end.
bool DependChainReaches(i32 start, i32 target) {
  // The step limit ends a walk caught in a loop that does not pass through target; such a chain
  // counts as not reaching it. A start equal to target is true at once.
  i32 id = start;
  for (i32 step = 0; step < MAX_LEVELS; ++step) {
    if (id == target) return true;
    const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(id);
    if (!defs || defs->nDepend == 0) return false;
    id = defs->nDepend;
  }
  return false;
}

// The delay restarts on a departure as well as an arrival, so the idle countdown runs from the
// last change. The count never stays below 0.
void ApplyLevelReference(DrlgLevel* level, i32 delta) {
  level->nPlayers += delta;
  if (level->nPlayers <= 0) level->nPlayers = 0;
  level->nReleaseDelay = kReleaseDelay;
}

// Built tiles alone keep a room active, even when its status has already dropped to none.
bool RoomIsActive(const DrlgRoom* room) {
  return room->bStatus < DRLG_STATUS_NONE || (room->dwFlags & DRLGROOM_TILES_BUILT);
}

}  // namespace

// An empty list is a ring of its head alone, pointing at itself both ways.
void DrlgInitStatusLists(Drlg* drlg) {
  if (!drlg) ERROR_HALT(__LINE__);
  for (i32 s = 0; s < DRLG_STATUS_LISTS; ++s) {
    DrlgStatusList* list = &drlg->tStatusLists[s];
    list->bStatus = static_cast<u8>(s);
    list->ptStatusNext = list;
    list->ptStatusPrev = list;
  }
}

Drlg* DrlgCreate(WorldAct* act, u8 actNo, void* presetArchive, u32 actSeed, i32 townLevelId, u32 client,
                 void* owner, u8 difficulty, DrlgAutomapRoomCallback automapRoom,
                 DrlgAutomapTownCallback automapTown) {
  // Acts are numbered from 0, so 4 is the last one allowed.
  if (!act || actNo >= 5) ERROR_HALT(__LINE__);
  PresetInstall();
  PoolSystem* pool = act->ptMemPool;
  auto* drlg = static_cast<Drlg*>(MEM_POOL_ALLOC_ZERO(pool, sizeof(Drlg)));
  drlg->hPresetArchive = presetArchive;
  drlg->ptMemPool = pool;
  drlg->bActNo = actNo;
  drlg->ptAct = act;

  SeedInit(&drlg->tSeed, actSeed);
  // The first draw of the act seed is the base for the level seeds. It comes before the
  // act-specific draws below, so they cannot shift it.
  drlg->dwLevelSeedBase = Roll(&drlg->tSeed);

  drlg->dwActSeed = actSeed;
  drlg->dwClientFlags = client ? 1u : 0u;
  drlg->pOwner = owner;
  drlg->bDifficulty = difficulty;
  drlg->pfnAutomapRoom = automapRoom;
  drlg->pfnAutomapTown = automapTown;

  // Picks two different levels from 66 to 72. Draws of 3 and 3 are both thrown away and made
  // again; 3 and 5 give levels 69 and 71. The number of draws therefore varies with the seed.
  if (actNo == 1) {
    u32 first = 0, second = 0;
    do {
      first = Roll(&drlg->tSeed) % 7;
      second = Roll(&drlg->tSeed) % 7;
    } while (first == second);
    drlg->eTombLevelId = 66 + static_cast<i32>(first);
    drlg->eTombLevelId2 = 66 + static_cast<i32>(second);
  } else if (actNo == 2) {
    drlg->dwCoinFlip = Roll(&drlg->tSeed) & 1;
  }

  // The layout first: a fatal there leaves no tile file loaded.
  RunActLayout(drlg);
  PreloadActTiles(drlg);
  DrlgInitStatusLists(drlg);
  // Town id 0 builds nothing up front. This runs last because the build needs the seed base,
  // callbacks and status lists set above.
  if (townLevelId != 0) DrlgBuildLevel(DrlgGetLevel(drlg, townLevelId));
  return drlg;
}

void DrlgFree(Drlg* drlg) {
  if (!drlg) ERROR_HALT(__LINE__);
  // Copied out because the generator itself goes back to this pool at the end.
  PoolSystem* pool = drlg->ptMemPool;
  for (DrlgLevel* level = drlg->ptLevelFirst; level;) {
    DrlgLevel* next = level->ptNext;
    DrlgFreeLevelContents(pool, level, 0);
    // DrlgFreeLevelContents does not touch this array itself, so it outlives a release and goes
    // with the level.
    if (level->pnJungleDefs) MEM_POOL_FREE(pool, level->pnJungleDefs);
    MEM_POOL_FREE(pool, level);
    level = next;
  }
  drlg->ptLevelFirst = nullptr;
  for (DrlgVisInfo* vis = drlg->ptVisInfoList; vis;) {
    DrlgVisInfo* next = vis->ptNext;
    MEM_POOL_FREE(pool, vis);
    vis = next;
  }
  // The tile files stay registered for the next act; only the set goes.
  MEM_POOL_FREE(pool, drlg);
}

u32 DrlgTestClient(const Drlg* drlg) {
  if (!drlg) ERROR_HALT(__LINE__);
  return drlg->dwClientFlags & 1;
}

i32 DrlgGetTombLevelId(const Drlg* drlg) { return drlg ? drlg->eTombLevelId : 0; }

// Returns 0 when no tile matches and then leaves the entry untouched; a match overwrites the whole
// entry.
u32 DrlgInitFillerTile(Drlg* drlg, u32 main, u32 sub, DrlgTile* entry) {
  if (!drlg || !entry) ERROR_HALT(__LINE__);
  TileHandle* tile = nullptr;
  if (VqCMPTileFind(&drlg->tActTiles, 0, main, sub, &tile, 1) == 0 || !tile) return 0;
  std::memset(entry, 0, sizeof(*entry));
  entry->ptTile = tile;
  entry->nOrientation = 0;
  return 1;
}

// Does not look for a level with the same id. A second one would go in front and hide the first
// from DrlgFindLevel, so DrlgGetLevel is the usual way in.
DrlgLevel* DrlgAllocLevel(Drlg* drlg, i32 levelId) {
  if (!drlg) ERROR_HALT(__LINE__);
  auto* level = static_cast<DrlgLevel*>(MEM_POOL_ALLOC_ZERO(drlg->ptMemPool, sizeof(DrlgLevel)));
  level->ptDrlg = drlg;
  level->eLevelId = levelId;
  // An id outside the table (a peer's word) makes a level that builds nothing.
  if (const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(levelId)) {
    level->nLevelType = defs->nLevelType;
    level->nDrlgType = defs->nDrlgType;
  }
  if (DrlgTestClient(drlg)) level->dwFlags |= DRLGLEVEL_CLIENT;
  // The sum wraps as unsigned. DrlgBuildLevel sets the same seed again, so draws made by the init
  // call do not shift the build.
  SeedInit(&level->tSeed, drlg->dwLevelSeedBase + static_cast<u32>(levelId));
  const DrlgLevelBuilder* builder = BuilderOf(level);
  // Runs before the level is linked, so a search by id from inside the init call does not find it
  // yet.
  if (builder && builder->pfnInit) builder->pfnInit(level);
  // New levels go to the front; the walk in DrlgReleaseIdleLevels relies on this when it creates
  // levels on the way.
  level->ptNext = drlg->ptLevelFirst;
  drlg->ptLevelFirst = level;
  return level;
}

DrlgLevel* DrlgFindLevel(const Drlg* drlg, i32 levelId) {
  if (!drlg) ERROR_HALT(__LINE__);
  for (DrlgLevel* level = drlg->ptLevelFirst; level; level = level->ptNext)
    if (level->eLevelId == levelId) return level;
  return nullptr;
}

// Creates the level if needed but does not build it: a new level may have no rooms until
// DrlgBuildLevel runs.
DrlgLevel* DrlgGetLevel(Drlg* drlg, i32 levelId) {
  DrlgLevel* level = DrlgFindLevel(drlg, levelId);
  return level ? level : DrlgAllocLevel(drlg, levelId);
}

// Asking about an unknown level creates it, which is why the generator is not const; without rooms
// the count is 0.
i32 DrlgCountLevelRooms(Drlg* drlg, i32 levelId) {
  i32 count = 0;
  for (const DrlgRoom* room = DrlgGetLevel(drlg, levelId)->ptRoomFirst; room; room = room->ptNext)
    if (!(room->dwFlags & DRLGROOM_UNPOPULATED)) ++count;
  return count;
}

// ---- level builders -----------------------------------------------------------------

void DrlgSetLevelBuilder(i32 drlgType, const DrlgLevelBuilder* builder) {
  if (drlgType < 0 || drlgType >= DRLG_TYPES) ERROR_HALT(__LINE__);
  // Only the pointer is kept, so the builder has to outlive every level that may use it.
  gBuilders[drlgType].store(builder, std::memory_order_release);
}

// Replaces the builder of an id that has a slot, and otherwise takes a free slot. Null removes the
// override and frees its slot for another id.
void DrlgSetLevelBuilderOverride(i32 levelId, const DrlgLevelBuilder* builder) {
  PlatCritSectLock hold(gOverrideLock);
  for (BuilderOverride& o : gOverrides)
    if (o.builder.load(std::memory_order_relaxed) && o.levelId.load(std::memory_order_relaxed) == levelId) {
      o.builder.store(builder, std::memory_order_release);
      return;
    }
  if (!builder) return;
  for (BuilderOverride& o : gOverrides)
    if (!o.builder.load(std::memory_order_relaxed)) {
      // The id goes in before the builder; the other way round, a reader could pair the new
      // builder with the slot's old id.
      o.levelId.store(levelId, std::memory_order_relaxed);
      o.builder.store(builder, std::memory_order_release);
      return;
    }
  // All 16 slots hold other ids.
  ERROR_HALT(__LINE__);
}

// ---- levels -------------------------------------------------------------------------

void DrlgPlaceLevel(Drlg* drlg, DrlgLevel* level) {
  if (!drlg || !level) ERROR_HALT(__LINE__);
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(level->eLevelId);
  if (!defs) ERROR_HALT(__LINE__);
  // Difficulties above 2 use the last size column.
  const i32 d = drlg->bDifficulty < 3 ? drlg->bDifficulty : 2;
  i32 baseX = 0, baseY = 0;
  // Offsets count from the level this one depends on: a base at (100, 50) with offsets (-20, 30)
  // gives (80, 80). A base that already exists is used where it stands. A missing one is created,
  // unless its chain leads back here: with 5 depending on 6 and 6 on 5, placing 5 without 6 starts
  // from (0, 0).
  if (defs->nDepend != 0) {
    const DrlgLevel* base = DrlgFindLevel(drlg, defs->nDepend);
    if (!base && DependChainReaches(defs->nDepend, level->eLevelId))
      LogPrintf("Level %d depends on itself through level %d; placed from (0, 0)", level->eLevelId,
                defs->nDepend);
    else if (!base)
      base = DrlgGetLevel(drlg, defs->nDepend);
    if (base) {
      baseX = base->nTileX;
      baseY = base->nTileY;
    }
  }
  level->nTileX = baseX + defs->nOffsetX;
  level->nTileY = baseY + defs->nOffsetY;
  level->nTileWidth = defs->nSizeX[d];
  level->nTileHeight = defs->nSizeY[d];
}

// Does not clear rooms that are already there; DrlgGetRoomAtTile and DrlgLevelRunAutomap call it
// only for a level without any.
void DrlgBuildLevel(DrlgLevel* level) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  // The same seed at every build: a released level comes back the same.
  SeedInit(&level->tSeed, level->ptDrlg->dwLevelSeedBase + static_cast<u32>(level->eLevelId));
  const DrlgLevelBuilder* builder = BuilderOf(level);
  if (builder && builder->pfnBuild) builder->pfnBuild(level);
  // This and the centre collection read the room list, so they come after the builder. Without a
  // builder no rooms are added here.
  DrlgRestoreRoomStates(level);
  DrlgCollectLevelCentres(level);
}

// Rooms rebuilt after a release take back their saved-state bit.
void DrlgRestoreRoomStates(DrlgLevel* level) {
  if (!level) ERROR_HALT(__LINE__);
  // No saved states means the level has not been released with rooms yet, so the values from the
  // builder stand.
  if (!level->ptRoomFirst || !level->pnSavedRoomStates) return;
  i32 i = 0;
  // States are matched by position in the list, so the rebuild must produce the rooms in the same
  // order. Only bit 0 is replaced: a value of 6 with a saved 1 becomes 7.
  for (DrlgRoom* room = level->ptRoomFirst; room && i < level->nSavedRoomStates; room = room->ptNext, ++i)
    room->nResetValue = (room->nResetValue & ~1) | static_cast<i32>(level->pnSavedRoomStates[i] & 1);
}

// The centres of the level's start rooms and of its exit rooms that hold a
// warp, nine at most.
void DrlgCollectLevelCentres(DrlgLevel* level) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  DrlgLevelCentres& centres = level->tExitCentres;
  centres.nCount = 0;
  const ExitSlots slots = ExitSlotsOf(level->ptDrlg, level->eLevelId);
  bool pending = false;
  for (const DrlgRoom* room = level->ptRoomFirst; room; room = room->ptNext) {
    if (room->dwFlags & DRLGROOM_START_CANDIDATE) pending = true;
    bool record = pending;
    // Exit slot s has room flag 0x10 shifted left by s, so slot 2 is 0x40. One flagged slot with a
    // warp is enough.
    if (!record && (room->dwFlags & DRLGROOM_EXIT_SLOTS))
      for (i32 s = 0; s < LEVEL_VIS_MAX; ++s)
        if ((room->dwFlags & (0x10u << s)) && slots.warps[s] != -1) record = true;
    if (!record) continue;
    // Rooms beyond the ninth are skipped, so the earliest in the list win.
    if (centres.nCount < kMaxCentres) {
      // Centres are stored at five units to a tile: tile 10 with width 8 gives (10 + 4) * 5 = 70.
      // Odd sizes round down before the multiplication.
      centres.nX[centres.nCount] = (room->nTileX + room->nTileWidth / 2) * 5;
      centres.nY[centres.nCount] = (room->nTileY + room->nTileHeight / 2) * 5;
      ++centres.nCount;
    }
    pending = false;
  }
}

DrlgRoom* DrlgGetRoomAtTile(i32 tileX, i32 tileY, Drlg* drlg, DrlgRoom* hint, DrlgLevel* level) {
  // The hint and its neighbours are tried first, which avoids the level search for a point close
  // to the last one.
  if (hint) {
    if (RoomHolds(hint, tileX, tileY)) return hint;
    for (i32 i = 0; i < hint->nNearby; ++i)
      if (DrlgRoom* near = hint->ppNearby[i]; near && RoomHolds(near, tileX, tileY)) return near;
  }
  if (!level) {
    if (!drlg) ERROR_HALT(__LINE__);
    // Only levels already created are searched. A lookup here can create a level and, below, build
    // it.
    level = DrlgGetLevel(drlg, DrlgFindLevelAtTile(drlg, tileX, tileY));
  }
  if (!level->ptRoomFirst) DrlgBuildLevel(level);
  // A point in no known level lands on level 0, which has no rooms.
  if (!level->ptRoomFirst) return nullptr;
  return DrlgLevelFindRoomAtTile(level, tileX, tileY);
}

// Where rectangles overlap, the level created last wins, as it stands first in the list.
i32 DrlgFindLevelAtTile(const Drlg* drlg, i32 tileX, i32 tileY) {
  if (!drlg) ERROR_HALT(__LINE__);
  for (const DrlgLevel* level = drlg->ptLevelFirst; level; level = level->ptNext)
    if (RectHolds(level->nTileX, level->nTileY, level->nTileWidth, level->nTileHeight, tileX, tileY))
      return level->eLevelId;
  return 0;
}

// Levels are prepended, so the last in the list is the one linked first.
DrlgLevel* DrlgGetLastLevel(const Drlg* drlg) {
  if (!drlg) ERROR_HALT(__LINE__);
  DrlgLevel* level = drlg->ptLevelFirst;
  while (level && level->ptNext) level = level->ptNext;
  return level;
}

void DrlgChangeActiveLevel(DrlgRoom* oldRoom, DrlgRoom* newRoom) {
  DrlgLevel* oldLevel = oldRoom ? oldRoom->ptDrlgLevel : nullptr;
  DrlgLevel* newLevel = newRoom ? newRoom->ptDrlgLevel : nullptr;
  // Moves within a level change nothing, and neither does a call with both rooms null.
  if (oldLevel == newLevel) return;
  // Leaving comes before entering, so counts may touch 0 in between. With two levels that are each
  // other's exit, both go from 1 to 0 and back to 1; nothing is released, as that happens only in
  // DrlgReleaseIdleLevels.
  if (oldLevel) DrlgAddLevelReference(oldLevel, -1);
  if (newLevel) DrlgAddLevelReference(newLevel, 1);
}

void DrlgAddLevelReference(DrlgLevel* level, i32 delta) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  ApplyLevelReference(level, delta);
  // One ring only: two levels that name each other would go on for ever.
  const ExitSlots slots = ExitSlotsOf(level->ptDrlg, level->eLevelId);
  for (i32 s = 0; s < LEVEL_VIS_MAX; ++s)
    if (slots.levels[s] != 0) ApplyLevelReference(DrlgGetLevel(level->ptDrlg, slots.levels[s]), delta);
}

void DrlgReleaseIdleLevels(Drlg* drlg) {
  if (!drlg) ERROR_HALT(__LINE__);
  // Levels the checks create are prepended, behind the walk.
  for (DrlgLevel* level = drlg->ptLevelFirst; level; level = level->ptNext) {
    if (!level->ptRoomFirst || level->nPlayers != 0) continue;
    // A level that was never referenced starts with a delay of 0 and is tested on its first pass.
    // A refused release starts the full delay again.
    if (level->nReleaseDelay != 0)
      --level->nReleaseDelay;
    else if (DrlgCanReleaseLevel(level))
      DrlgFreeLevelContents(drlg->ptMemPool, level, 1);
    else
      level->nReleaseDelay = kReleaseDelay;
  }
}

// More than a question: for neighbours that lead back it also cuts their border rooms' links, so
// call it only when a release is to follow.
u32 DrlgCanReleaseLevel(DrlgLevel* level) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  for (const DrlgRoom* room = level->ptRoomFirst; room; room = room->ptNext)
    if (RoomIsActive(room)) return 0;
  Drlg* drlg = level->ptDrlg;
  const ExitSlots slots = ExitSlotsOf(drlg, level->eLevelId);
  for (i32 s = 0; s < LEVEL_VIS_MAX; ++s) {
    if (slots.levels[s] == 0) continue;
    DrlgLevel* other = DrlgGetLevel(drlg, slots.levels[s]);
    // An exit level without rooms has no links into this one.
    if (!other->ptRoomFirst) continue;
    const ExitSlots back = ExitSlotsOf(drlg, other->eLevelId);
    // Gathers the neighbour's slots that lead back here as room flags: slots 0 and 3 give 0x10 and
    // 0x80, together 0x90. None set means a one-way exit, with no border rooms to look at.
    u32 bits = 0;
    for (i32 j = 0; j < LEVEL_VIS_MAX; ++j)
      if (back.levels[j] == level->eLevelId) bits |= 0x10u << j;
    if (!bits) continue;
    for (const DrlgRoom* room = other->ptRoomFirst; room; room = room->ptNext)
      if ((room->dwFlags & bits) && RoomIsActive(room)) return 0;
    // The border rooms on the far side forget this level's rooms.
    for (DrlgRoom* room = other->ptRoomFirst; room; room = room->ptNext) {
      if (!(room->dwFlags & bits)) continue;
      // Warp links and the nearby array can refer to rooms about to be freed, so both go before
      // the release.
      DrlgRoomFreeWarpLinks(drlg->ptMemPool, room);
      if (room->ppNearby) MEM_POOL_FREE(drlg->ptMemPool, room->ppNearby);
      room->ppNearby = nullptr;
      // Cleared along with the pointer, because DrlgGetRoomAtTile loops up to this count.
      room->nNearby = 0;
    }
  }
  return 1;
}

// Empties the level but does not free the level itself. With keep set, the room states are saved
// for a rebuild; without it, the saved states and the scratch memory go too.
void DrlgFreeLevelContents(PoolSystem* pool, DrlgLevel* level, u32 keep) {
  if (!level) ERROR_HALT(__LINE__);
  if (keep) {
    // The array is sized at the first release that finds rooms and reused at later ones.
    if (!level->pnSavedRoomStates) {
      i32 rooms = 0;
      for (const DrlgRoom* room = level->ptRoomFirst; room; room = room->ptNext) ++rooms;
      if (rooms > 0) {
        level->pnSavedRoomStates =
            static_cast<u32*>(MEM_POOL_ALLOC(pool, static_cast<u32>(rooms) * sizeof(u32)));
        if (!level->pnSavedRoomStates) ERROR_HALT(__LINE__);
        level->nSavedRoomStates = rooms;
      }
    }
    // Zeroed first, so entries beyond the current room count do not keep bits from an earlier
    // release.
    if (level->pnSavedRoomStates)
      std::memset(level->pnSavedRoomStates, 0, static_cast<size_t>(level->nSavedRoomStates) * sizeof(u32));
  } else {
    if (level->pnSavedRoomStates) MEM_POOL_FREE(pool, level->pnSavedRoomStates);
    level->pnSavedRoomStates = nullptr;
    level->nSavedRoomStates = 0;
  }

  i32 saved = 0;
  for (DrlgRoom* room = level->ptRoomFirst; room;) {
    // Read before the room is freed. States are saved in list order, the order
    // DrlgRestoreRoomStates reads them back in.
    DrlgRoom* next = room->ptNext;
    if (level->pnSavedRoomStates && saved < level->nSavedRoomStates)
      level->pnSavedRoomStates[saved++] = static_cast<u32>(room->nResetValue) & 1;
    DrlgRoomFree(room);
    room = next;
  }
  level->ptRoomFirst = nullptr;
  level->nRooms = 0;
  PresetFreeRegions(pool, static_cast<PresetRegion*>(level->ptPresetRegions));
  level->ptPresetRegions = nullptr;

  // The builder frees its own records (the preset level data among them);
  // with keep it holds its level record for the next build.
  const DrlgLevelBuilder* builder = BuilderOf(level);
  if (builder && builder->pfnFree) builder->pfnFree(level, keep);

  // Entry points and centres describe the rooms just freed.
  std::memset(level->tEntries, 0, sizeof(level->tEntries));
  level->nEntries = 0;
  std::memset(&level->tExitCentres, 0, sizeof(level->tExitCentres));

  if (!keep && level->pBuilderScratch) {
    MEM_POOL_FREE(pool, level->pBuilderScratch);
    level->pBuilderScratch = nullptr;
  }
  // Unlike the scratch memory, the file choices go even with keep.
  for (auto* choice = static_cast<DrlgPresetFileChoice*>(level->ptPresetChoices); choice;) {
    DrlgPresetFileChoice* next = choice->ptNext;
    MEM_POOL_FREE(pool, choice);
    choice = next;
  }
  level->ptPresetChoices = nullptr;
}

u32 DrlgIsTownLevel(i32 levelId) {
  for (i32 town : kTownLevels)
    if (levelId == town) return 1;
  return 0;
}

i32 DrlgGetLevelTypeOf(i32 levelId) {
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(levelId);
  return defs ? defs->nLevelType : 0;
}

i32 DrlgGetDrlgTypeOf(i32 levelId) {
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(levelId);
  return defs ? defs->nDrlgType : 0;
}

i32 DrlgGetSaveMonsters(i32 levelId) {
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(levelId);
  return defs ? defs->nSaveMonsters : 0;
}

i32 DrlgGetLOSDraw(i32 levelId) {
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(levelId);
  return defs ? defs->nLOSDraw : 0;
}

// Returns 0 for a type outside the table or when no rows are loaded, so callers cannot tell that
// from a row holding 0.
i32 DrlgGetLevelTypeAct(i32 levelType) {
  i32 count = 0;
  const LvlTypesRecord* rows = DataTablesGetLvlTypesRows(&count);
  if (!rows || levelType < 0 || levelType >= count) return 0;
  return rows[levelType].nAct;
}

void DrlgLevelAddEntryPoint(DrlgLevel* level, i32 x, i32 y, i32 kind) {
  if (!level) ERROR_HALT(__LINE__);
  // Entry points past the 32nd are dropped without a word.
  if (level->nEntries < 0 || level->nEntries >= kMaxEntryPoints) return;
  level->tEntries[level->nEntries++] = DrlgEntryPoint{x, y, kind};
}

void DrlgLevelRunAutomap(DrlgLevel* level, i32 fileIndex) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  Drlg* drlg = level->ptDrlg;
  const i32 id = level->eLevelId;
  // These three levels are drawn as a whole around their centre tile, without needing rooms. The
  // file index is used only on this path.
  if (id == 40 || id == 103 || id == 109) {
    if (drlg->pfnAutomapTown)
      drlg->pfnAutomapTown(id, fileIndex, level->nTileX + level->nTileWidth / 2,
                           level->nTileY + level->nTileHeight / 2);
    return;
  }
  // Without rooms there is nothing to show, and two empty levels that name
  // each other would build each other for ever.
  if (!drlg->pfnAutomapRoom || !level->ptRoomFirst) return;
  const ExitSlots slots = ExitSlotsOf(drlg, id);
  // Neighbours are built one step out, before this level's rooms are activated below. Their own
  // exits are not followed here.
  for (i32 s = 0; s < LEVEL_VIS_MAX; ++s) {
    if (slots.levels[s] == 0) continue;
    DrlgLevel* other = DrlgGetLevel(drlg, slots.levels[s]);
    if (!other->ptRoomFirst) DrlgBuildLevel(other);
  }
  for (DrlgRoom* room = level->ptRoomFirst; room; room = room->ptNext)
    if (GameRoom* gameRoom = DrlgActivateRoom(room)) drlg->pfnAutomapRoom(gameRoom);
}

// ---- exit-slot overrides ------------------------------------------------------------

DrlgVisInfo* DrlgFindVisInfo(const Drlg* drlg, i32 levelId) {
  if (!drlg) ERROR_HALT(__LINE__);
  for (DrlgVisInfo* vis = drlg->ptVisInfoList; vis; vis = vis->ptNext) {
    // Id 0 stands for no level, so a record that carries it is broken.
    if (vis->eLevelId == 0) ERROR_HALT(__LINE__);
    if (vis->eLevelId == levelId) return vis;
  }
  return nullptr;
}

void DrlgAddVisInfo(Drlg* drlg, i32 levelId) {
  if (!drlg || levelId == 0) ERROR_HALT(__LINE__);
  // An existing record stays as it is, so exits already changed in it are not reset to the
  // table's.
  if (DrlgFindVisInfo(drlg, levelId)) return;
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(levelId);
  if (!defs) ERROR_HALT(__LINE__);
  auto* vis = static_cast<DrlgVisInfo*>(MEM_POOL_ALLOC_ZERO(drlg->ptMemPool, sizeof(DrlgVisInfo)));
  vis->eLevelId = levelId;
  // Starts from the table's exits. Later changes touch only this copy, so other acts and games
  // still see the row.
  std::memcpy(vis->nVis, defs->nVis, sizeof(vis->nVis));
  std::memcpy(vis->nWarp, defs->nWarp, sizeof(vis->nWarp));
  vis->ptNext = drlg->ptVisInfoList;
  drlg->ptVisInfoList = vis;
}

void DrlgVisInfoSetExit(DrlgVisInfo* vis, i32 levelId, i32 warpId, i32 slot) {
  if (!vis || slot < -1 || slot >= LEVEL_VIS_MAX) ERROR_HALT(__LINE__);
  // A level that already has a slot only gets a new warp, and the slot asked for is ignored.
  for (i32 s = 0; s < LEVEL_VIS_MAX; ++s)
    if (vis->nVis[s] == levelId) {
      vis->nWarp[s] = warpId;
      return;
    }
  // Slot -1 asks for the first free slot, one with both level 0 and warp -1. A slot given by
  // number is overwritten even when in use.
  if (slot == -1)
    for (i32 s = 0; s < LEVEL_VIS_MAX && slot == -1; ++s)
      if (vis->nVis[s] == 0 && vis->nWarp[s] == -1) slot = s;
  // A full record keeps its exits.
  if (slot == -1) return;
  vis->nVis[slot] = levelId;
  vis->nWarp[slot] = warpId;
}

// ---- room rectangles ----------------------------------------------------------------

i32 DrlgRectsSharedEdge(const DrlgRect& a, const DrlgRect& b) {
  // Names the side of a that touches b: 0 low x, 1 low y, 2 high x, 3 high y, or -1 for none. With
  // a at x 0 and width 8, b at x 8 gives 2. Only the edge lines are compared, not whether the
  // spans meet, and x goes first, so rectangles touching at a corner report an x side.
  if (a.nX == b.nX + b.nWidth) return 0;
  if (a.nX + a.nWidth == b.nX) return 2;
  if (a.nY == b.nY + b.nHeight) return 1;
  if (a.nY + a.nHeight == b.nY) return 3;
  return -1;
}

void DrlgLevelGetRoomBounds(const DrlgLevel* level, i32* minX, i32* minY, i32* maxX, i32* maxY) {
  if (!level || !minX || !minY || !maxX || !maxY) ERROR_HALT(__LINE__);
  *minX = *minY = *maxX = *maxY = 0;
  // The first room sets all four bounds; otherwise the starting zeros would count, and rooms from
  // x 20 on would report 0. A level without rooms keeps the zeros.
  bool first = true;
  for (const DrlgRoom* room = level->ptRoomFirst; room; room = room->ptNext) {
    const i32 right = room->nTileX + room->nTileWidth, bottom = room->nTileY + room->nTileHeight;
    if (first || room->nTileX < *minX) *minX = room->nTileX;
    if (first || room->nTileY < *minY) *minY = room->nTileY;
    if (first || right > *maxX) *maxX = right;
    if (first || bottom > *maxY) *maxY = bottom;
    first = false;
  }
}

void DrlgLevelAlignRooms(DrlgLevel* level) {
  if (!level || !level->ptRoomFirst) ERROR_HALT(__LINE__);
  i32 minX = 0, minY = 0, maxX = 0, maxY = 0;
  DrlgLevelGetRoomBounds(level, &minX, &minY, &maxX, &maxY);
  // Rooms wider or taller than the level cannot fit at any offset, so the sizes are logged before
  // the halt.
  if (maxX - minX > level->nTileWidth || maxY - minY > level->nTileHeight) {
    LogPrintf("Level %d: its %d rooms span %d x %d tiles, more than its %d x %d", level->eLevelId, level->nRooms,
              maxX - minX, maxY - minY, level->nTileWidth, level->nTileHeight);
    ERROR_HALT(__LINE__);
  }
  // One shift for all rooms keeps their places relative to each other: a low corner of (3, -2) in
  // a level at (100, 40) moves by (97, 42). The level has to be placed before this.
  const i32 dx = level->nTileX - minX, dy = level->nTileY - minY;
  for (DrlgRoom* room = level->ptRoomFirst; room; room = room->ptNext) {
    room->nTileX += dx;
    room->nTileY += dy;
  }
}

DrlgLevelCentres* DrlgRoomGetLevelCentres(DrlgRoom* room) {
  if (!room || !room->ptDrlgLevel) ERROR_HALT(__LINE__);
  // Points into the level itself, so it lasts as long as the level; a build refills it and a
  // release clears it.
  return &room->ptDrlgLevel->tExitCentres;
}
