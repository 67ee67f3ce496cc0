/*
 * Keeps three records of where a unit stands in step: the room in its position record, the room's
 * unit list and the room's changed-unit list. The position must already lie in the room when
 * UnitAddToRoom links the unit, marks it changed and counts it; UnitRemoveFromRoom undoes this.
 * Both lists run through the same link helpers, and a listed unit remembers its room, so
 * membership needs no walk outside checked builds. RoomClearChangedUnits empties the changed list
 * and RoomSortUnitsByPixelY reorders the unit list in place.
 */
#include "VqCommon/UNITS/UnitRoom.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitPositionLocal.h"

using unitpos::PathOf;
using unitpos::StaticOf;

namespace {

constexpr i32 kPlayerAlignment = 2;

// Players and monsters on the players' side keep a room's player count.
bool CountsAsPlayer(Unit* unit) {
  if (unit->eType == UNIT_PLAYER) return true;
  return unit->eType == UNIT_MONSTER && UnitGetAlignment(unit) == kPlayerAlignment;
}

bool RectHolds(const RoomCoords& c, i32 x, i32 y) {
  // The far edges are excluded, so two rooms sharing an edge never both hold a square: with nGameX
  // 100 and nSizeGameX 40, x runs from 100 to 139.
  return x >= c.nGameX && x < c.nGameX + c.nSizeGameX && y >= c.nGameY && y < c.nGameY + c.nSizeGameY;
}

void ClearRoom(Unit* unit) {
  if (StaticPath* s = StaticOf(unit))
    s->pRoom = nullptr;
  else
    PathSetRoom(PathOf(unit), nullptr);
}

// Checked builds walk the lists to see that the back links agree with them
// (a list linked by hand, around these functions, fails here).
#if !defined(NDEBUG) || defined(VQ_SANITIZED)
constexpr bool kCheckLinks = true;
#else
// Every ListHolds call stands behind this constant, so here the list walks drop out.
constexpr bool kCheckLinks = false;
#endif

// A room's two unit lists, each linked both ways and knowing its room.
struct RoomList {
  Unit* GameRoom::*head;
  Unit* Unit::*next;
  Unit* Unit::*prev;
  GameRoom* Unit::*room;
};
constexpr RoomList kUnitList{&GameRoom::ptUnitFirst, &Unit::ptRoomNext, &Unit::ptRoomPrev, &Unit::pListedRoom};
constexpr RoomList kChangedList{&GameRoom::ptChangedUnits, &Unit::ptChangedNext, &Unit::ptChangedPrev,
                                &Unit::pChangedRoom};

bool ListHolds(const RoomList& l, const GameRoom* room, const Unit* unit) {
  for (const Unit* u = room->*l.head; u; u = u->*l.next)
    if (u == unit) return true;
  return false;
}

void PushFront(const RoomList& l, GameRoom* room, Unit* unit) {
  // The old links are overwritten unseen, so callers must keep out a unit already in a list of
  // this kind: pListedRoom guards the unit list, the flag guards the changed list.
  Unit* first = room->*l.head;
  unit->*l.next = first;
  unit->*l.prev = nullptr;
  unit->*l.room = room;
  if (first) first->*l.prev = unit;
  room->*l.head = unit;
}

void Unlink(const RoomList& l, Unit* unit) {
  Unit* next = unit->*l.next;
  Unit* prev = unit->*l.prev;
  // Without a previous unit this one is the head, and its list is found through the unit's own
  // room link. That link must be set on entry and is cleared last.
  if (prev)
    prev->*l.next = next;
  else
    unit->*l.room->*l.head = next;
  if (next) next->*l.prev = prev;
  unit->*l.next = nullptr;
  unit->*l.prev = nullptr;
  unit->*l.room = nullptr;
}

// A sort rewrites the forward links only.
void RelinkBack(GameRoom* room) {
  Unit* prev = nullptr;
  for (Unit* u = room->ptUnitFirst; u; prev = u, u = u->ptRoomNext) u->ptRoomPrev = prev;
}

}  // namespace

GameRoom* UnitGetRoom(const Unit* unit) {
  if (!unit) return nullptr;
  if (const StaticPath* s = StaticOf(unit)) return s->pRoom;
  return PathGetRoom(PathOf(unit));
}

void UnitMarkChanged(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  GameRoom* room = UnitGetRoom(unit);
  // The flag is shared by all rooms: a unit still listed as changed in one room is not entered in
  // a second, so pChangedRoom, not the current room, tells where to unlink it.
  if (!room || DungeonIsClientRoom(room) || (unit->dwFlags & UNIT_FLAG_IN_CHANGED_LIST)) return;
  unit->dwFlags |= UNIT_FLAG_IN_CHANGED_LIST;
  PushFront(kChangedList, room, unit);
  // The act learns that one of its rooms has changes to send.
  if (room->ptOwnerAct) room->ptOwnerAct->bUnitsChanged = 1;
}

GameRoom* RoomFindContainingPoint(GameRoom* room, i32 x, i32 y) {
  if (!room) return nullptr;
  RoomCoords coords{};
  DungeonGetRoomCoords(room, &coords);
  if (RectHolds(coords, x, y)) return room;
  GameRoom** rooms = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(room, &rooms, &count);
  for (u32 i = 0; i < count; ++i) {
    if (!rooms[i]) continue;
    DungeonGetRoomCoords(rooms[i], &coords);
    if (RectHolds(coords, x, y)) return rooms[i];
  }
  return nullptr;
}

void UnitRemoveFromWorld(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  if (StaticPath* s = StaticOf(unit)) {
    if (s->pRoom) UnitRemoveFromRoom(unit);
    // UnitRemoveFromRoom clears the room only for a listed unit, so an unlisted one needs it done
    // here.
    s->pRoom = nullptr;
    return;
  }
  if (UnitPath* p = PathOf(unit)) PathClearPosition(p);
}

void UnitUpdateRoomFromPath(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  if (StaticPath* s = StaticOf(unit)) {
    if (s->pRoom) UnitRemoveFromRoom(unit);
    s->pRoom = nullptr;
    return;
  }
  UnitPath* p = PathOf(unit);
  GameRoom* room = p ? PathGetRoom(p) : nullptr;
  if (room && !UnitIsInRoom(room, unit)) UnitAddToRoom(unit, room);
}

i32 UnitAddToRoom(Unit* unit, GameRoom* room) {
  if (!unit || !room) ERROR_HALT(__LINE__);
  RoomCoords coords{};
  DungeonGetRoomCoords(room, &coords);
  if (!RectHolds(coords, UnitGetX(unit), UnitGetY(unit))) ERROR_HALT(__LINE__);
  // One next link cannot serve two lists: a unit listed in any room is a
  // second add.
  if (unit->pListedRoom) ERROR_HALT(__LINE__);
  if (kCheckLinks && ListHolds(kUnitList, room, unit)) ERROR_HALT(__LINE__);
  PushFront(kUnitList, room, unit);
  // The room is looked up in the position record, not taken from the argument, so the record
  // should already name this room.
  UnitMarkChanged(unit);
  if (CountsAsPlayer(unit)) ++room->nPlayerUnits;
  return 1;
}

i32 UnitAddToRoomEx(Unit* unit, GameRoom* room, i32) { return UnitAddToRoom(unit, room); }

void UnitRemoveFromRoom(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  GameRoom* room = UnitGetRoom(unit);
  if (!room) {
    if (unit->ptRoomNext || unit->ptChangedNext) ERROR_HALT(__LINE__);
    return;
  }
  const bool found = unit->pListedRoom == room;
  if (kCheckLinks && found != ListHolds(kUnitList, room, unit)) ERROR_HALT(__LINE__);
  if (found) {
    Unlink(kUnitList, unit);
    // The count balances only while CountsAsPlayer answers the same at adding and at removal, so
    // code that changes the alignment of a listed monster must adjust nPlayerUnits too.
    if (CountsAsPlayer(unit)) {
      if (room->nPlayerUnits <= 0) ERROR_HALT(__LINE__);
      --room->nPlayerUnits;
    }
  }
  // The flag marks a unit in a changed list; it leaves the list it is in.
  const bool changed = (unit->dwFlags & UNIT_FLAG_IN_CHANGED_LIST) && unit->pChangedRoom;
  if (kCheckLinks &&
      (changed ? !ListHolds(kChangedList, unit->pChangedRoom, unit) : ListHolds(kChangedList, room, unit)))
    ERROR_HALT(__LINE__);
  if (changed) Unlink(kChangedList, unit);
  unit->ptChangedNext = nullptr;
  unit->dwFlags &= ~UNIT_FLAG_IN_CHANGED_LIST;
  if (found) ClearRoom(unit);
}

i32 UnitIsInRoom(const GameRoom* room, const Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  if (!room) return 0;
  const bool listed = unit->pListedRoom == room;
  if (kCheckLinks && listed != ListHolds(kUnitList, room, unit)) ERROR_HALT(__LINE__);
  return listed ? 1 : 0;
}

void RoomClearChangedUnits(GameRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  Unit* u = room->ptChangedUnits;
  while (u) {
    Unit* next = u->ptChangedNext;
    // pChangedRoom and ptChangedPrev keep their old values; they are read only while the flag is
    // set, and the next PushFront overwrites them.
    u->dwFlags &= ~UNIT_FLAG_IN_CHANGED_LIST;
    u->ptChangedNext = nullptr;
    u = next;
  }
  room->ptChangedUnits = nullptr;
}

void RoomSortUnitsByPixelY(GameRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  Unit** head = DungeonGetRoomUnitList(room);
  if (!head) ERROR_HALT(__LINE__);
  // Bubble passes over the list: swapping only strictly larger neighbours
  // keeps equal values in their order.
  bool swapped = true;
  while (swapped) {
    swapped = false;
    // After a swap the link moves past b, so a stays in hand: 5, 3, 4 becomes 3, 4, 5 in one pass,
    // and a second pass without swaps ends the loop. ptRoomPrev is stale until RelinkBack runs, so
    // nothing may unlink a unit in between.
    for (Unit** link = head; *link && (*link)->ptRoomNext; link = &(*link)->ptRoomNext) {
      Unit* a = *link;
      Unit* b = a->ptRoomNext;
      if (UnitGetPixelY(a) <= UnitGetPixelY(b)) continue;
      a->ptRoomNext = b->ptRoomNext;
      b->ptRoomNext = a;
      *link = b;
      swapped = true;
    }
  }
  RelinkBack(room);
}
