/*
 * Turns counted references into a room status, the lowest level still held, and builds or releases
 * rooms as that status changes. A level-n reference on a room also counts level n + 1 on its
 * nearby rooms, and so on out to level 3. Going in, step 3 loads tile files and preset units, step
 * 2 queues the room for building ahead, step 1 builds it and step 0 only relists it. Rooms of one
 * status form a ring through a sentinel, which the active-room walk and the prebuild tick follow
 * from its oldest end. A reference must be taken back at the level it was added.
 */
#include "VqCommon/DRLG/DrlgActivate.h"

#include <atomic>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"

namespace {

// Counted calls of DrlgPrebuildTick from a reset to the next pass: from 5 the countdown reads 4,
// 3, 2, 1, 0, so the fifth call does the work.
constexpr u8 kPrebuildClient = 5;
constexpr u8 kPrebuildServer = 7;
constexpr i32 kPlainExceptionLevel = 120;

// Every game's thread records its generator's counts here.
std::atomic<i32> gClientBuilt{0};
std::atomic<i32> gClientReleased{0};
std::atomic<i32> gServerBuilt{0};
std::atomic<i32> gServerReleased{0};

Drlg* RoomDrlg(const DrlgRoom* room) {
  if (!room || !room->ptDrlgLevel || !room->ptDrlgLevel->ptDrlg) ERROR_HALT(__LINE__);
  return room->ptDrlgLevel->ptDrlg;
}

// Null for hand-made rooms without a level.
Drlg* RoomDrlgOrNull(const DrlgRoom* room) {
  return room && room->ptDrlgLevel ? room->ptDrlgLevel->ptDrlg : nullptr;
}

// Looks at levels 0 to level inclusive and ignores deeper ones: counters {0, 0, 3, 9} pass for
// level 1 and fail for level 2.
bool NoReferencesUpTo(const DrlgRoom* room, i32 level) {
  for (i32 i = 0; i <= level; ++i)
    if (room->dwActivationRefs[i] != 0) return false;
  return true;
}

void ResetPrebuildCountdown(Drlg* drlg) {
  drlg->bPrebuildCountdown = DrlgTestClient(drlg) ? kPrebuildClient : kPrebuildServer;
}

void EnsureNearby(DrlgRoom* room) {
  // A linked room counts itself among its nearby rooms, so a count of 0 can only mean that the
  // links are not built yet.
  if (room->nNearby == 0) DrlgRoomBuildLinks(RoomDrlg(room)->ptMemPool, room);
}

// Tiles, then the game room; counts the room as built.
void BuildRoomNow(DrlgRoom* room) {
  Drlg* drlg = RoomDrlg(room);
  EnsureNearby(room);
  DrlgRoomPrepareTiles(room);
  DrlgRoomBuildTiles(room);
  // Comes after the tiles: a room whose wall and floor lists are both empty gets no game room, yet
  // it still counts as built below.
  DrlgRoomCreateGameRoom(room);
  // Stops at 255, since a wrap to 0 would make DrlgPrebuildTick take a busy stretch for an idle
  // one.
  if (drlg->bRoomsBuiltThisTick < 0xFF) ++drlg->bRoomsBuiltThisTick;
  ++drlg->nRoomsBuilt;
}

[[gnu::noinline]] void RecomputeStatusSlow(DrlgRoom* room) {
  u8 lowest = DRLG_STATUS_NONE;
  for (u8 i = 0; i < DRLG_STATUS_NONE; ++i)
    if (room->dwActivationRefs[i] != 0) {
      lowest = i;
      break;
    }
  DrlgSetRoomStatus(room, lowest);
  // Needed for status 4: DrlgSetRoomStatus then only unlinks the room and returns before it stores
  // the status.
  room->bStatus = lowest;
}

inline void RecomputeStatus(DrlgRoom* room) {
  // While the counter of the current status is held, dropping some other counter cannot change the
  // status, so the search is skipped.
  if (room->bStatus < DRLG_STATUS_NONE && room->dwActivationRefs[room->bStatus] != 0) return;
  RecomputeStatusSlow(room);
}

void ActivateLevel1(DrlgRoom* room) {
  if (!room->ptGameRoom && !(room->dwFlags & DRLGROOM_TILES_BUILT)) BuildRoomNow(room);
  // Also done when the room was built already: fresh demand at level 1 puts off building ahead by
  // a full countdown.
  ResetPrebuildCountdown(RoomDrlg(room));
  if (room->bStatus > 1) DrlgSetRoomStatus(room, 1);
}

void ActivateLevel2(DrlgRoom* room) {
  // An unprepared room must not enter list 2, from which DrlgPrebuildTick builds. Normally the
  // level-3 ring has run just before and, the room being its own neighbour, has prepared it.
  if (!(room->dwFlags & DRLGROOM_TILE_FILES_LOADED)) return;
  if (room->nKind == 2 && !(room->dwFlags & DRLGROOM_PRESET_UNITS_PLACED)) return;
  if (room->bStatus > 2) DrlgSetRoomStatus(room, 2);
  if (room->dwActivationRefs[1] != 0) ActivateLevel1(room);
}

void ActivateLevel3(DrlgRoom* room) {
  if (!(room->dwFlags & DRLGROOM_TILE_FILES_LOADED)) DrlgRoomLoadTileFiles(room);
  if (room->nKind == 2 && !(room->dwFlags & DRLGROOM_PRESET_UNITS_PLACED)) DrlgRoomPlacePresetUnits(room);
  // Like the other steps, moves the room only towards a lower status; here that means a room in no
  // list at all.
  if (room->bStatus > 3) DrlgSetRoomStatus(room, 3);
}

void ActivateStep(DrlgRoom* room, i32 level) {
  switch (level) {
    case 0: DrlgSetRoomStatus(room, 0); break;
    case 1: ActivateLevel1(room); break;
    case 2: ActivateLevel2(room); break;
    default: ActivateLevel3(room); break;
  }
}

inline void DeactivateStep(DrlgRoom* room, i32 level) {
  if (level < 3) {
    RecomputeStatus(room);
    return;
  }
  // A room already without status has nothing left to release, so the tile release below runs only
  // on the change from held to unheld.
  if (room->bStatus == DRLG_STATUS_NONE) return;
  RecomputeStatus(room);
  // A client keeps nothing of a room that no player is near any more.
  if (room->bStatus == DRLG_STATUS_NONE && DrlgTestClient(RoomDrlg(room))) DrlgRoomReleaseTiles(room, 0);
}

[[gnu::cold, gnu::noinline]] void LogStrayRelease(const DrlgRoom* room, i32 level, bool* logged) {
  if (*logged) return;
  *logged = true;
  LogPrintf("Room at tile (%d, %d) released a level-%d reference it did not hold", room->nTileX, room->nTileY, level);
}

// A counter is never taken below 0; a stray release is logged once per call.
inline void DropCounter(DrlgRoom* room, i32 level, bool* logged) {
  if (room->dwActivationRefs[level] != 0) {
    --room->dwActivationRefs[level];
    return;
  }
  LogStrayRelease(room, level, logged);
}

// The ring walks, one instance per level: the deepest levels first on the
// way in, the room itself first on the way out. A walk visits a room's
// counters hundreds of times and almost every visit only counts, so the list
// is held in locals and read again only after a step that may have built or
// released rooms.
// The counter of the walk's own level first: it is the one that is almost
// never 0 and the one the step counts on anyway.
template <i32 L>
inline bool NoReferencesUpToFast(const DrlgRoom* r) {
  const u32* c = r->dwActivationRefs;
  if (c[L] != 0) [[likely]] return false;
  if constexpr (L == 0) return true;
  else if constexpr (L == 1) return c[0] == 0;
  else if constexpr (L == 2) return (c[0] | c[1]) == 0;
  else return (c[0] | c[1] | c[2]) == 0;
}

// The rings go inline into one another: the outermost is the bulk of a walk.
template <i32 L>
[[gnu::always_inline]] inline void AddNearby(DrlgRoom* room) {
  EnsureNearby(room);
  DrlgRoom** near = room->ppNearby;
  i32 count = room->nNearby;
  for (i32 i = 0; i < count; ++i) {
    DrlgRoom* r = near[i];
    if (!r) continue;
    if constexpr (L < 3) {
      // Touches only counters above L, so the test for a first level-L reference below still sees
      // the values from before this visit.
      AddNearby<L + 1>(r);
      near = room->ppNearby;
      count = room->nNearby;
    }
    // Counters first: they sit with the status and are rarely all 0.
    if (NoReferencesUpToFast<L>(r) && r->bStatus >= L) [[unlikely]] {
      ActivateStep(r, L);
      near = room->ppNearby;
      count = room->nNearby;
    }
    // Counted after the step, because a first reference is recognised by its counters still being
    // 0.
    ++r->dwActivationRefs[L];
  }
}

// Works from the room outwards, so that its last counter to reach 0 is normally the level-3 one.
// Deepest first, a room could lose its status in a lower step, and DeactivateStep releases a
// client's tiles only at level 3.
template <i32 L>
[[gnu::always_inline]] inline void RemoveNearby(DrlgRoom* room, bool* logged) {
  DrlgRoom** near = room->ppNearby;
  i32 count = room->nNearby;
  for (i32 i = 0; i < count; ++i) {
    DrlgRoom* r = near[i];
    if (!r) continue;
    DropCounter(r, L, logged);
    // The status stays while its own level is still held.
    const u8 status = r->bStatus;
    // With status 1 and counters {0, 0, 3, 9} after the drop, the room is not kept and gets status
    // 2. A room without status needs no step at level 3, but is recomputed at lower levels.
    const bool keeps = status < DRLG_STATUS_NONE ? r->dwActivationRefs[status] != 0 : L == 3;
    if (!keeps) [[unlikely]] {
      DeactivateStep(r, L);
      near = room->ppNearby;
      count = room->nNearby;
    }
    if constexpr (L < 3) {
      RemoveNearby<L + 1>(r, logged);
      near = room->ppNearby;
      count = room->nNearby;
    }
  }
}

void AddNearbyReferences(DrlgRoom* room, i32 level) {
  switch (level) {
    case 1: AddNearby<1>(room); break;
    case 2: AddNearby<2>(room); break;
    case 3: AddNearby<3>(room); break;
    default: break;
  }
}

void RemoveNearbyReferences(DrlgRoom* room, i32 level, bool* logged) {
  switch (level) {
    case 1: RemoveNearby<1>(room, logged); break;
    case 2: RemoveNearby<2>(room, logged); break;
    case 3: RemoveNearby<3>(room, logged); break;
    default: break;
  }
}

DrlgRoom* FindRoom(Drlg* drlg, i32 levelId, i32 tileX, i32 tileY, DrlgRoom* hint) {
  if (!drlg) ERROR_HALT(__LINE__);
  DrlgLevel* level = DrlgGetLevel(drlg, levelId);
  // A hint from another level would let the search answer with a room outside the level asked for.
  if (hint && hint->ptDrlgLevel != level) hint = nullptr;
  return DrlgGetRoomAtTile(tileX, tileY, drlg, hint, level);
}

DrlgRoom* OldestOf(Drlg* drlg, u8 status) {
  DrlgStatusList* list = &drlg->tStatusLists[status];
  // New members go in right after the sentinel, so its previous link is the oldest. Null covers
  // both an empty ring and a list not yet linked.
  return list->ptStatusPrev && list->ptStatusPrev != list ? list->ptStatusPrev : nullptr;
}

}  // namespace

// With three rooms that are all near one another, a level-0 reference on one adds {1, 1, 3, 9} to
// its own counters and {0, 1, 3, 9} to those of the other two.
void DrlgAddRoomReference(DrlgRoom* room, i32 level) {
  if (!room || level < 0 || level > 3) ERROR_HALT(__LINE__);
  if (level < 3) AddNearbyReferences(room, level + 1);
  // Runs after the rings, which reach the room itself as well, so for level 0 its files, tiles and
  // game room have been dealt with before it enters list 0.
  if (room->bStatus >= level && NoReferencesUpTo(room, level)) ActivateStep(room, level);
  ++room->dwActivationRefs[level];
}

void DrlgRemoveRoomReference(DrlgRoom* room, i32 level) {
  if (!room || level < 0 || level > 3) ERROR_HALT(__LINE__);
  bool logged = false;
  DropCounter(room, level, &logged);
  // The room's own status is settled before the rings are released, in the same outward order as
  // RemoveNearby.
  DeactivateStep(room, level);
  if (level < 3) RemoveNearbyReferences(room, level + 1, &logged);
}

void DrlgRecomputeRoomStatus(DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  RecomputeStatus(room);
}

void DrlgSetRoomStatus(DrlgRoom* room, u8 status) {
  if (!room || status > DRLG_STATUS_NONE) ERROR_HALT(__LINE__);
  // A room that keeps its status also keeps its place in the ring, so repeated calls do not make
  // it newer.
  if (room->bStatus == status) return;
  if (room->ptStatusNext && room->ptStatusPrev) {
    // A cursor on a room that leaves list 2 would outlive the room.
    if (Drlg* drlg = RoomDrlgOrNull(room); drlg && drlg->ptPrebuildCursor == room) drlg->ptPrebuildCursor = nullptr;
    room->ptStatusNext->ptStatusPrev = room->ptStatusPrev;
    room->ptStatusPrev->ptStatusNext = room->ptStatusNext;
    room->ptStatusNext = nullptr;
    room->ptStatusPrev = nullptr;
  }
  // Leaves bStatus at its old value; a caller that passes 4 has to store it, as
  // RecomputeStatusSlow does.
  if (status >= DRLG_STATUS_NONE) return;
  DrlgStatusList* list = &RoomDrlg(room)->tStatusLists[status];
  room->ptStatusPrev = list;
  room->ptStatusNext = list->ptStatusNext;
  // Relies on the sentinel being linked to itself when the list is empty; this line then makes the
  // room its previous link too, and so the oldest.
  list->ptStatusNext->ptStatusPrev = room;
  list->ptStatusNext = room;
  room->bStatus = status;
}

void DrlgChangeActiveRoom(DrlgRoom* oldRoom, DrlgRoom* newRoom) {
  if (oldRoom == newRoom) return;
  // The new room is taken before the old one is let go. Rooms near both keep a counter above 0
  // throughout, so a client does not release their tiles only to build them again.
  if (newRoom) DrlgAddRoomReference(newRoom, 0);
  if (oldRoom && oldRoom->dwActivationRefs[0] != 0) DrlgRemoveRoomReference(oldRoom, 0);
}

void DrlgHoldRoomAtTile(Drlg* drlg, i32 levelId, i32 tileX, i32 tileY, DrlgRoom* hint) {
  DrlgRoom* room = FindRoom(drlg, levelId, tileX, tileY, hint);
  // A room that already has a level-1 reference, from an earlier call or a neighbour's ring, gets
  // no second one, so repeated calls do not pile up.
  if (room && room->dwActivationRefs[1] == 0) DrlgAddRoomReference(room, 1);
}

void DrlgReleaseRoomAtTile(Drlg* drlg, i32 levelId, i32 tileX, i32 tileY, DrlgRoom* hint) {
  DrlgRoom* room = FindRoom(drlg, levelId, tileX, tileY, hint);
  if (room && room->dwActivationRefs[1] != 0) DrlgRemoveRoomReference(room, 1);
}

GameRoom* DrlgGetActiveRoomAtTile(Drlg* drlg, i32 tileX, i32 tileY) {
  if (!drlg) ERROR_HALT(__LINE__);
  // No level holds the point: there is no room to find or build.
  if (DrlgFindLevelAtTile(drlg, tileX, tileY) == 0) return nullptr;
  DrlgRoom* room = DrlgGetRoomAtTile(tileX, tileY, drlg, nullptr, nullptr);
  return room ? DrlgActivateRoom(room) : nullptr;
}

// Brings a room straight to its built state, in the order of the activation steps, without adding
// a reference or listing it. The answer is null if the room has no game room.
GameRoom* DrlgActivateRoom(DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  if (!(room->dwFlags & DRLGROOM_TILE_FILES_LOADED)) DrlgRoomLoadTileFiles(room);
  if (room->nKind == 2 && !(room->dwFlags & DRLGROOM_PRESET_UNITS_PLACED)) DrlgRoomPlacePresetUnits(room);
  if (!(room->dwFlags & DRLGROOM_TILES_BUILT)) BuildRoomNow(room);
  return room->ptGameRoom;
}

u32 DrlgTestRoomCanUnTile(DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  if (room->dwFlags & DRLGROOM_KEEP) return 0;
  // Fatal for a client generator, whose rooms are released by DeactivateStep instead; a room
  // marked to be kept has already been answered with 0.
  if (DrlgTestClient(RoomDrlg(room))) ERROR_HALT(__LINE__);
  if (room->bStatus <= 1) return 0;
  // Towns and level 120 go as a whole: one room at status 0 or 1 keeps all the others of the level
  // from being released.
  if (!DrlgIsPlainLevel(room->ptDrlgLevel->eLevelId)) {
    for (const DrlgRoom* r = room->ptDrlgLevel->ptRoomFirst; r; r = r->ptNext)
      if (r->bStatus <= 1) return 0;
  }
  return 1;
}

void DrlgSetRoomUnTileAllowed(DrlgRoom* room, u32 allow) {
  if (!room) ERROR_HALT(__LINE__);
  if (allow)
    room->dwFlags &= ~static_cast<u32>(DRLGROOM_KEEP);
  else
    room->dwFlags |= DRLGROOM_KEEP;
}

GameRoom* DrlgGetFirstActiveRoom(Drlg* drlg) {
  if (!drlg) ERROR_HALT(__LINE__);
  DrlgRoom* room = OldestOf(drlg, 0);
  if (!room) room = OldestOf(drlg, 1);
  return room ? room->ptGameRoom : nullptr;
}

GameRoom* DrlgGetNextActiveRoom(Drlg* drlg, DrlgRoom* current) {
  if (!drlg || !current || !current->ptStatusPrev) ERROR_HALT(__LINE__);
  // Follows the links from oldest to newest, through list 0 and then list 1. Changing the status
  // of current first would relink it, and the walk would go on from its new place.
  DrlgRoom* next = current->ptStatusPrev;
  if (next == &drlg->tStatusLists[0]) next = OldestOf(drlg, 1);
  // A sentinel has no game room: the walk ends there.
  return next ? next->ptGameRoom : nullptr;
}

void DrlgPrebuildTick(Drlg* drlg) {
  if (!drlg) ERROR_HALT(__LINE__);
  const bool client = DrlgTestClient(drlg) != 0;
  (client ? gClientBuilt : gServerBuilt).store(drlg->nRoomsBuilt, std::memory_order_relaxed);
  (client ? gClientReleased : gServerReleased).store(drlg->nRoomsReleased, std::memory_order_relaxed);

  // Two or more rooms built since the last reset earn a pause: this call builds nothing and leaves
  // the countdown as it is.
  if (drlg->bRoomsBuiltThisTick > 1) {
    drlg->bRoomsBuiltThisTick = 0;
    return;
  }
  if (drlg->bPrebuildCountdown > 0) --drlg->bPrebuildCountdown;
  if (drlg->bPrebuildCountdown != 0) return;
  ResetPrebuildCountdown(drlg);

  DrlgRoom* start = drlg->ptPrebuildCursor;
  // The cursor resumes where the last pass stopped, provided that room still waits in list 2.
  if (!start || start->bStatus != 2) start = OldestOf(drlg, 2);
  drlg->ptPrebuildCursor = start;
  if (!start) {
    drlg->bRoomsBuiltThisTick = 0;
    return;
  }
  const DrlgStatusList* sentinel = &drlg->tStatusLists[2];
  DrlgRoom* room = start;
  for (;;) {
    if (room != sentinel && !room->ptGameRoom && !(room->dwFlags & DRLGROOM_TILES_BUILT)) BuildRoomNow(room);
    if (drlg->bRoomsBuiltThisTick >= 1) break;
    // Goes towards newer rooms, and from the sentinel back round to the oldest. The pass ends
    // after one built room or one full circle.
    room = room->ptStatusPrev;
    if (room == start) break;
  }
  drlg->ptPrebuildCursor = room != sentinel ? room : nullptr;
  drlg->bRoomsBuiltThisTick = 0;
}

// The values come from the generator of each kind that ticked last, not from a sum over all games,
// and the four loads are not one consistent snapshot. Null outputs are skipped.
void DrlgGetRoomCounts(i32* clientBuilt, i32* clientReleased, i32* serverBuilt, i32* serverReleased) {
  if (clientBuilt) *clientBuilt = gClientBuilt.load(std::memory_order_relaxed);
  if (clientReleased) *clientReleased = gClientReleased.load(std::memory_order_relaxed);
  if (serverBuilt) *serverBuilt = gServerBuilt.load(std::memory_order_relaxed);
  if (serverReleased) *serverReleased = gServerReleased.load(std::memory_order_relaxed);
}

DrlgRoom* DrlgGetStatusListTail(Drlg* drlg, u8 status) {
  if (!drlg || status >= DRLG_STATUS_LISTS) ERROR_HALT(__LINE__);
  return OldestOf(drlg, status);
}

// Answers 1 where rooms may be released one by one, and 0 for towns and level 120, where
// DrlgTestRoomCanUnTile looks at the entire level.
u32 DrlgIsPlainLevel(i32 levelId) {
  return DungeonIsTownLevel(levelId) || levelId == kPlainExceptionLevel ? 0u : 1u;
}
