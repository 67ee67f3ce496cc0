// Exits between rooms and to other levels, nearby arrays, the exit slots that
// join a level to the next one, and the warp links across them.
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DRLG/DrlgRoomLocal.h"
#include "VqCommon/DUNGEON/Dungeon.h"

namespace {

// Rooms nearer than this on both axes see each other.
constexpr i32 kNearbyGap = 6;
// The level whose rooms never join their exit levels.
constexpr i32 kUnlinkedLevel = 133;
// Tile flag of a hidden warp tile.
constexpr u32 kTileHidden = 8;

// The block is zeroed, so ptNext starts null; InsertExitOrdered relies on that when it appends the
// exit as the last node. The caller links the exit into a list.
DrlgRoomExit* NewExit(PoolSystem* pool, void* other, i32 direction, i32 value, i32 kind) {
  auto* exit = static_cast<DrlgRoomExit*>(MEM_POOL_ALLOC_ZERO(pool, sizeof(DrlgRoomExit)));
  exit->ptOther = other;
  exit->nDirection = direction;
  exit->nValue = value;
  exit->nKind = kind;
  return exit;
}

// Level exits are kept in direction order and, within one side, along it.
bool ExitSortsAfter(const DrlgRoomExit* cur, const DrlgRoomExit* add) {
  // Sides follow the direction numbers, west 0 to south 3. Within a side, west runs by rising y,
  // north by falling x, east by falling y and south by rising x. With a west exit at y 30 and a
  // new one at y 20, 30 > 20 holds and the new one goes in front. Equal positions give false, so
  // the newcomer goes behind.
  if (cur->nDirection != add->nDirection) return cur->nDirection > add->nDirection;
  const DrlgRect c = DrlgExitGetOtherRect(cur), n = DrlgExitGetOtherRect(add);
  switch (add->nDirection) {
    case DRLG_DIR_WEST: return c.nY > n.nY;
    case DRLG_DIR_NORTH: return c.nX < n.nX;
    case DRLG_DIR_EAST: return c.nY < n.nY;
    case DRLG_DIR_SOUTH: return c.nX > n.nX;
    default: return false;
  }
}

// Takes over the new exit and writes through head, so the same code serves a room's list and a
// level's own list. Duplicates are not looked for.
void InsertExitOrdered(DrlgRoomExit** head, DrlgRoomExit* add) {
  DrlgRoomExit* first = *head;
  if (!first) {
    *head = add;
    return;
  }
  if (!first->ptNext) {
    if (ExitSortsAfter(first, add)) {
      add->ptNext = first;
      *head = add;
    } else {
      first->ptNext = add;
    }
    return;
  }
  // The head itself is never compared once the list has two nodes.
  DrlgRoomExit* prev = first;
  // prev trails one node behind, so the new exit can be spliced in before cur, or appended after
  // the last node when the loop runs out.
  for (DrlgRoomExit* cur = first->ptNext; cur; prev = cur, cur = cur->ptNext) {
    if (ExitSortsAfter(cur, add)) {
      add->ptNext = cur;
      prev->ptNext = add;
      return;
    }
  }
  prev->ptNext = add;
}

// Bubble sort in place: each outer pass shortens the range by one, and a count of 0 or 1 does
// nothing. A pair is swapped when the first room starts at or beyond the right or bottom edge of
// the second. With b covering x 0 to 7, an a starting at x 8 moves behind it.
void SortNearbyRooms(DrlgRoom** rooms, i32 count) {
  for (i32 last = count - 1; last > 0; --last)
    for (i32 i = 0; i < last; ++i) {
      const DrlgRoom* a = rooms[i];
      const DrlgRoom* b = rooms[i + 1];
      if (a->nTileX >= b->nTileX + b->nTileWidth || a->nTileY >= b->nTileY + b->nTileHeight) {
        rooms[i] = rooms[i + 1];
        rooms[i + 1] = const_cast<DrlgRoom*>(a);
      }
    }
}

bool Near(const DrlgRoom* a, const DrlgRoom* b) {
  return !DrlgRectsApart(DrlgRoomGetRect(a), DrlgRoomGetRect(b), kNearbyGap);
}

// Joins the room to the rooms of the other level that carry exit slot t:
// through a warp the first of them, else every one near enough.
u32 LinkExitToLevel(DrlgRoom* first, DrlgRoom* room, i32 t, PoolSystem* pool, i32 slot, i32 warpId) {
  // The result tells DrlgRoomLinkExitSlot whether to go on to another slot of the other level.
  u32 linked = 0;
  for (DrlgRoom* other = first; other; other = other->ptNext) {
    // Slot flags begin at bit 4: slot 0 is 0x10 and slot 7 is 0x800.
    if (!(other->dwFlags & (0x10u << t))) continue;
    // Distance plays no part across a warp, so one room is enough. The warp link takes slot, not
    // t, because its warp is looked up in the level of the joining room.
    if (warpId != -1) {
      DrlgRoomAddNearby(pool, room, other);
      DrlgRoomAddWarpLink(room, other, slot);
      return 1;
    }
    // Without a warp the levels meet along a border, so several rooms may qualify and the scan
    // runs to the end of the list.
    if (Near(room, other)) {
      DrlgRoomAddNearby(pool, room, other);
      linked = 1;
    }
  }
  return linked;
}

// Needs the finished nearby array: a room outside town finds town rooms there only after its exit
// slots are linked, since DrlgRoomBuildNearby gathers rooms of the same level. Rooms of a town are
// never marked here.
void MarkTownBorder(DrlgRoom* room) {
  if (DungeonIsTownLevel(DrlgRoomGetLevelId(room))) return;
  for (i32 i = 0; i < room->nNearby; ++i) {
    const DrlgRoom* near = room->ppNearby[i];
    if (near && near->ptDrlgLevel && DungeonIsTownLevel(near->ptDrlgLevel->eLevelId)) {
      room->dwFlags |= DRLGROOM_UNPOPULATED;
      return;
    }
  }
}

// Bounds the slot to 0 to 7 before it is used as an array index or a shift count.
void CheckSlot(i32 slot) {
  if (slot < 0 || slot >= LEVEL_VIS_MAX) ERROR_HALT(__LINE__);
}

// Links without a warp record are passed over. DrlgRoomAddWarpLink puts new links in front, so
// among links with the same id the newest is found.
DrlgWarpLink* FindLinkByWarpId(DrlgRoom* room, i32 warpId) {
  for (DrlgWarpLink* link = room->ptWarpLinks; link; link = link->ptNext)
    if (link->ptWarp && link->ptWarp->nId == warpId) return link;
  return nullptr;
}

// An empty list is fine, so a link may have just one of its two tile lists.
void SetHidden(DrlgTile* list, bool hidden) {
  for (DrlgTile* tile = list; tile; tile = tile->ptNext) {
    if (hidden)
      tile->dwFlags |= kTileHidden;
    else
      tile->dwFlags &= ~kTileHidden;
  }
}

}  // namespace

// ---- exits ------------------------------------------------------------------------------

void DrlgRoomAddExit(DrlgRoom* room, DrlgRoom* other, i32 direction) {
  if (!room || !other) ERROR_HALT(__LINE__);
  // The other room alone decides what counts as a duplicate: a second call with another direction
  // changes nothing and the first direction stays.
  for (const DrlgRoomExit* exit = room->ptExits; exit; exit = exit->ptNext)
    if (exit->ptOther == other) return;
  DrlgRoomExit* exit = NewExit(DrlgRoomPool(room), other, direction, 0, DRLGEXIT_ROOM);
  exit->ptNext = room->ptExits;
  room->ptExits = exit;
}

// Adds the exit on both sides, the second with the opposite direction: west 0 gives -2 & 3 = 2,
// east, and south 3 gives 1, north.
void DrlgRoomLink(DrlgRoom* a, DrlgRoom* b, i32 direction) {
  DrlgRoomAddExit(a, b, direction);
  DrlgRoomAddExit(b, a, (direction - 2) & 3);
}

void DrlgRoomRemoveExit(PoolSystem* pool, DrlgRoom* room, DrlgRoom* other) {
  if (!room) ERROR_HALT(__LINE__);
  // Walks the pointers that lead to the nodes, so the head is removed like any other node.
  for (DrlgRoomExit** link = &room->ptExits; *link; link = &(*link)->ptNext) {
    DrlgRoomExit* exit = *link;
    // The kind is checked as well because level exits share this list and their ptOther is a
    // level. If nothing matches, the list stays as it is.
    if (exit->nKind != DRLGEXIT_ROOM || exit->ptOther != other) continue;
    *link = exit->ptNext;
    MEM_POOL_FREE(pool, exit);
    return;
  }
}

void DrlgRoomUnlink(PoolSystem* pool, DrlgRoom* room, DrlgRoom* other) {
  DrlgRoomRemoveExit(pool, room, other);
  // The check is needed because DrlgRoomRemoveExit halts on a null room.
  if (other) DrlgRoomRemoveExit(pool, other, room);
}

// One-sided: the level gets no exit back. Calling it twice adds two exits.
void DrlgRoomAddLevelExit(DrlgRoom* room, DrlgLevel* level, i32 direction, i32 value) {
  if (!room || !level) ERROR_HALT(__LINE__);
  InsertExitOrdered(&room->ptExits, NewExit(DrlgRoomPool(room), level, direction, value, DRLGEXIT_LEVEL));
}

// The nodes come from the pool passed in, so DrlgFreeExitList must be given the same one.
void DrlgListAddLevelExit(PoolSystem* pool, DrlgRoomExit** head, DrlgLevel* level, i32 direction, i32 value) {
  if (!head || !level) ERROR_HALT(__LINE__);
  InsertExitOrdered(head, NewExit(pool, level, direction, value, DRLGEXIT_LEVEL));
}

// The head is passed by value, so the caller must clear its own pointer afterwards.
void DrlgFreeExitList(PoolSystem* pool, DrlgRoomExit* list) {
  while (list) {
    DrlgRoomExit* next = list->ptNext;
    MEM_POOL_FREE(pool, list);
    list = next;
  }
}

void DrlgRoomFreeWarpLinks(PoolSystem* pool, DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  for (DrlgWarpLink* link = room->ptWarpLinks; link;) {
    DrlgWarpLink* next = link->ptNext;
    MEM_POOL_FREE(pool, link);
    link = next;
  }
  // The head is cleared so that no lookup follows freed links. Links of other rooms that point to
  // this room are not touched.
  room->ptWarpLinks = nullptr;
}

// ---- nearby rooms -----------------------------------------------------------------------

void DrlgRoomBuildNearby(PoolSystem* pool, DrlgRoom* room) {
  if (!room || !room->ptDrlgLevel) ERROR_HALT(__LINE__);
  // A rebuild throws away the whole array, including rooms of other levels added by
  // DrlgRoomAddNearby. Their slots must be linked again afterwards.
  if (room->ppNearby) MEM_POOL_FREE(pool, room->ppNearby);
  room->ppNearby = nullptr;
  room->nNearby = 0;
  // Counted first, so a dense level gets the array it needs.
  i32 count = 0;
  for (const DrlgRoom* other = room->ptDrlgLevel->ptRoomFirst; other; other = other->ptNext)
    if (Near(room, other)) ++count;
  // Room for at least one pointer is asked for, so ppNearby is set even when no room is near.
  auto** rooms = static_cast<DrlgRoom**>(
      MEM_POOL_ALLOC(pool, static_cast<u32>(count > 0 ? count : 1) * sizeof(DrlgRoom*)));
  if (!rooms) ERROR_HALT(__LINE__);
  // Has to use the same test as the counting pass, or the array could be overrun.
  for (DrlgRoom* other = room->ptDrlgLevel->ptRoomFirst; other; other = other->ptNext)
    if (Near(room, other)) rooms[room->nNearby++] = other;
  SortNearbyRooms(rooms, room->nNearby);
  room->ppNearby = rooms;
}

// Grows the array by one and sorts it again, so an index into ppNearby does not stay valid across
// a call. The same room can be added twice, as nothing checks for it.
void DrlgRoomAddNearby(PoolSystem* pool, DrlgRoom* room, DrlgRoom* nearby) {
  if (!room) ERROR_HALT(__LINE__);
  const i32 count = room->nNearby + 1;
  auto** rooms = static_cast<DrlgRoom**>(
      MEM_POOL_REALLOC(pool, room->ppNearby, static_cast<u32>(count) * sizeof(DrlgRoom*)));
  if (!rooms) ERROR_HALT(__LINE__);
  rooms[count - 1] = nearby;
  room->ppNearby = rooms;
  room->nNearby = count;
  SortNearbyRooms(rooms, count);
}

void DrlgRoomBuildLinks(PoolSystem* pool, DrlgRoom* room) {
  // Must come first because it resets the array that the slot links extend; the border mark then
  // reads the complete array.
  DrlgRoomBuildNearby(pool, room);
  // The exempt level skips just the slots; it still gets its nearby array and the border check.
  if ((room->dwFlags & DRLGROOM_EXIT_SLOTS) && DrlgRoomGetLevelId(room) != kUnlinkedLevel)
    for (i32 s = 0; s < LEVEL_VIS_MAX; ++s)
      if (room->dwFlags & (0x10u << s)) DrlgRoomLinkExitSlot(pool, room, s);
  MarkTownBorder(room);
}

// Changes only this room. The room on the far side gets its own link when its level's slots are
// linked, and DrlgGetWarpDestination needs both.
void DrlgRoomLinkExitSlot(PoolSystem* pool, DrlgRoom* room, i32 slot) {
  if (!room || slot < 0 || slot >= LEVEL_VIS_MAX) ERROR_HALT(__LINE__);
  DrlgLevel* level = room->ptDrlgLevel;
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  const i32* exits = DrlgLevelGetExitLevelIds(level);
  const i32 target = exits[slot];
  // A flagged slot that leads nowhere has nothing to join.
  if (target == 0) return;
  DrlgLevel* other = DrlgGetLevel(level->ptDrlg, target);
  // The rooms of the target level must exist before one can be searched for the matching slot, so
  // the level is built here on demand.
  if (!other->ptRoomFirst) DrlgBuildLevel(other);
  const i32 warpId = DrlgLevelGetExitWarpId(level, slot);
  const i32* back = DrlgLevelGetExitLevelIds(other);

  if (warpId != -1) {
    // The k-th slot to that level pairs with the k-th slot of it leading back.
    i32 k = 0;
    // If slots 1 and 4 both lead to the target, slot 4 gets k = 1. With back slots 2 and 5 over
    // there, slot 2 is then skipped and slot 5 is the partner.
    for (i32 j = 0; j < slot; ++j)
      if (exits[j] == target) ++k;
    for (i32 t = 0; t < LEVEL_VIS_MAX; ++t) {
      if (back[t] != level->eLevelId) continue;
      if (k-- > 0) continue;
      if (LinkExitToLevel(other->ptRoomFirst, room, t, pool, slot, warpId)) return;
      // The paired slot exists but no room carries it, so the loop below tries the back slots in
      // order.
      break;
    }
  }
  // Serves slots without a warp and warps whose pairing found no room. The first back slot that
  // joins anything ends the search.
  for (i32 t = 0; t < LEVEL_VIS_MAX; ++t)
    if (back[t] == level->eLevelId && LinkExitToLevel(other->ptRoomFirst, room, t, pool, slot, warpId)) return;
}

// ---- exit slots -------------------------------------------------------------------------

const i32* DrlgGetExitLevelIds(Drlg* drlg, i32 levelId) {
  if (!drlg) ERROR_HALT(__LINE__);
  // An entry in the generator's own list takes precedence over the table row. The result points
  // into that entry or row, so it is not the caller's to free.
  for (const DrlgVisInfo* vis = drlg->ptVisInfoList; vis; vis = vis->ptNext) {
    if (vis->eLevelId == 0) ERROR_HALT(__LINE__);
    if (vis->eLevelId == levelId) return vis->nVis;
  }
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(levelId);
  if (!defs) ERROR_HALT(__LINE__);
  return defs->nVis;
}

// Searches in the same order as DrlgGetExitLevelIds, so index s in both arrays describes the same
// exit slot.
const i32* DrlgGetExitWarpIds(Drlg* drlg, i32 levelId) {
  if (!drlg) ERROR_HALT(__LINE__);
  for (const DrlgVisInfo* vis = drlg->ptVisInfoList; vis; vis = vis->ptNext) {
    if (vis->eLevelId == 0) ERROR_HALT(__LINE__);
    if (vis->eLevelId == levelId) return vis->nWarp;
  }
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(levelId);
  if (!defs) ERROR_HALT(__LINE__);
  return defs->nWarp;
}

const i32* DrlgLevelGetExitLevelIds(const DrlgLevel* level) {
  if (!level) ERROR_HALT(__LINE__);
  return DrlgGetExitLevelIds(level->ptDrlg, level->eLevelId);
}

const i32* DrlgLevelGetExitWarpIds(const DrlgLevel* level) {
  if (!level) ERROR_HALT(__LINE__);
  return DrlgGetExitWarpIds(level->ptDrlg, level->eLevelId);
}

// A result of -1 means the slot has no warp.
i32 DrlgLevelGetExitWarpId(const DrlgLevel* level, i32 slot) {
  CheckSlot(slot);
  return DrlgLevelGetExitWarpIds(level)[slot];
}

const LvlWarpRecord* DrlgLevelGetWarpRecord(const DrlgLevel* level, i32 slot, char direction) {
  return DataTablesGetLvlWarpRecord(DrlgLevelGetExitWarpId(level, slot), direction);
}

DrlgRoom* DrlgFindRoomWithExitSlot(const DrlgLevel* level, i32 slot) {
  if (!level) ERROR_HALT(__LINE__);
  CheckSlot(slot);
  for (DrlgRoom* room = level->ptRoomFirst; room; room = room->ptNext)
    if (room->dwFlags & (0x10u << slot)) return room;
  return nullptr;
}

DrlgRoom* DrlgFindRoomWithWarpExit(const DrlgLevel* level) {
  if (!level) ERROR_HALT(__LINE__);
  const i32* warps = nullptr;  // looked up only once a room has exit slots
  for (DrlgRoom* room = level->ptRoomFirst; room; room = room->ptNext) {
    if (!(room->dwFlags & DRLGROOM_EXIT_SLOTS)) continue;
    if (!warps) warps = DrlgLevelGetExitWarpIds(level);
    // A slot counts only if it has a warp; one whose warp id is -1 is passed over.
    for (i32 s = 0; s < LEVEL_VIS_MAX; ++s)
      if ((room->dwFlags & (0x10u << s)) && warps[s] != -1) return room;
  }
  return nullptr;
}

// ---- warp links -------------------------------------------------------------------------

void DrlgRoomAddWarpLink(DrlgRoom* room, DrlgRoom* other, i32 slot) {
  if (!room) ERROR_HALT(__LINE__);
  // The slot must have a warp, since a failed lookup is fatal; LinkExitToLevel ensures this by
  // testing for -1 first. The letter 'b' accepts a row of any direction.
  const LvlWarpRecord* warp = DrlgLevelGetWarpRecord(room->ptDrlgLevel, slot, 'b');
  auto* link = static_cast<DrlgWarpLink*>(MEM_POOL_ALLOC_ZERO(DrlgRoomPool(room), sizeof(DrlgWarpLink)));
  link->ptOtherRoom = other;
  link->nEnabled = 1;
  link->ptWarp = warp;
  link->ptNext = room->ptWarpLinks;
  room->ptWarpLinks = link;
}

// The value is read by DrlgRoomGetTileWarpRecord; DrlgGetWarpDestination follows a link whatever
// its value.
void DrlgRoomEnableWarpLinks(DrlgRoom* room, i32 value) {
  if (!room) ERROR_HALT(__LINE__);
  for (DrlgWarpLink* link = room->ptWarpLinks; link; link = link->ptNext) link->nEnabled = value;
}

void DrlgRoomShowLitWarpTiles(DrlgRoom* room, i32 warpId) {
  if (!room) ERROR_HALT(__LINE__);
  const DrlgWarpLink* link = FindLinkByWarpId(room, warpId);
  // Without lit tiles nothing is switched, as hiding the unlit ones would leave no warp tile
  // showing.
  if (!link || !link->ptLitTiles) return;
  SetHidden(link->ptLitTiles, false);
  SetHidden(link->ptUnlitTiles, true);
}

void DrlgRoomShowUnlitWarpTiles(DrlgRoom* room, i32 warpId) {
  if (!room) ERROR_HALT(__LINE__);
  const DrlgWarpLink* link = FindLinkByWarpId(room, warpId);
  // The mirror case: the lit tiles stay visible when there are no unlit ones to replace them.
  if (!link || !link->ptUnlitTiles) return;
  SetHidden(link->ptUnlitTiles, false);
  SetHidden(link->ptLitTiles, true);
}

const LvlWarpRecord* DrlgRoomGetTileWarpRecord(DrlgRoom* room, const PresetUnit* roomTile) {
  if (!room) ERROR_HALT(__LINE__);
  // The low byte of the class id is the warp id, so 0x105 asks for warp 5. A null tile asks for
  // 255.
  const i32 warpId = roomTile ? roomTile->nClassId & 0xFF : 0xFF;
  const DrlgWarpLink* link = FindLinkByWarpId(room, warpId);
  return link && link->nEnabled ? link->ptWarp : nullptr;
}

GameRoom* DrlgGetWarpDestination(DrlgRoom* room, i32 warpId, i32* backWarpId, const LvlWarpRecord** backWarp) {
  if (!room) ERROR_HALT(__LINE__);
  const DrlgWarpLink* link = FindLinkByWarpId(room, warpId);
  if (!link || !link->ptOtherRoom) return nullptr;
  DrlgRoom* other = link->ptOtherRoom;
  // The way back is found by room, not by warp id. If the other room has no link to this one, the
  // result is null and both outputs stay unwritten.
  const DrlgWarpLink* back = other->ptWarpLinks;
  while (back && back->ptOtherRoom != room) back = back->ptNext;
  if (!back) return nullptr;
  if (backWarpId) *backWarpId = back->ptWarp ? back->ptWarp->nId : -1;
  if (backWarp) *backWarp = back->ptWarp;
  // A destination that is not active yet is activated here, so asking for it can create a game
  // room.
  return other->ptGameRoom ? other->ptGameRoom : DrlgActivateRoom(other);
}

i32 DrlgRoomGetWarpLevelId(DrlgRoom* room, i32 warpId) {
  // This goes through the game room, so asking for the level id may activate the far room. A warp
  // without a link in both directions is fatal.
  GameRoom* destination = DrlgGetWarpDestination(room, warpId, nullptr, nullptr);
  const DrlgRoom* far = destination ? DungeonGetDrlgRoomUnchecked(destination) : nullptr;
  if (!far || !far->ptDrlgLevel) ERROR_HALT(__LINE__);
  return far->ptDrlgLevel->eLevelId;
}
