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
  return x >= c.nGameX && x < c.nGameX + c.nSizeGameX && y >= c.nGameY && y < c.nGameY + c.nSizeGameY;
}

void ClearRoom(Unit* unit) {
  if (StaticPath* s = StaticOf(unit))
    s->pRoom = nullptr;
  else
    PathSetRoom(PathOf(unit), nullptr);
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
  if (!room || DungeonIsClientRoom(room) || (unit->dwFlags & UNIT_FLAG_IN_CHANGED_LIST)) return;
  unit->dwFlags |= UNIT_FLAG_IN_CHANGED_LIST;
  unit->ptChangedNext = room->ptChangedUnits;
  room->ptChangedUnits = unit;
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
  Unit** list = DungeonGetRoomUnitList(room);
  if (!list) ERROR_HALT(__LINE__);
  for (Unit* u = *list; u; u = u->ptRoomNext)
    if (u == unit) ERROR_HALT(__LINE__);
  unit->ptRoomNext = *list;
  *list = unit;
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
  bool found = false;
  Unit** link = DungeonGetRoomUnitList(room);
  if (!link) ERROR_HALT(__LINE__);
  for (; *link; link = &(*link)->ptRoomNext) {
    if (*link != unit) continue;
    *link = unit->ptRoomNext;
    unit->ptRoomNext = nullptr;
    if (CountsAsPlayer(unit)) {
      if (room->nPlayerUnits <= 0) ERROR_HALT(__LINE__);
      --room->nPlayerUnits;
    }
    found = true;
    break;
  }
  for (Unit** c = &room->ptChangedUnits; *c; c = &(*c)->ptChangedNext) {
    if (*c != unit) continue;
    *c = unit->ptChangedNext;
    break;
  }
  unit->ptChangedNext = nullptr;
  unit->dwFlags &= ~UNIT_FLAG_IN_CHANGED_LIST;
  if (found) ClearRoom(unit);
}

i32 UnitIsInRoom(const GameRoom* room, const Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  if (!room) return 0;
  for (const Unit* u = room->ptUnitFirst; u; u = u->ptRoomNext)
    if (u == unit) return 1;
  return 0;
}

void RoomClearChangedUnits(GameRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  Unit* u = room->ptChangedUnits;
  while (u) {
    Unit* next = u->ptChangedNext;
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
}
