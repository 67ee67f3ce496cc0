/*
 * Chooses a unit's display text by its type and passes on the pointer it finds without copying the
 * text. Monsters try their own name before their class's, items use their class's text, and
 * objects run through an ordered set of rules where the first match wins. An open warp object
 * takes its text from a room tile in its own room or an adjacent one.
 */
#include "VqClient/UNIT/CUnitName.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/StringTable.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr u16 kDoorClosed = 3225, kDoorOpen = 3227, kDoorLocked = 3228, kDoorBroken = 3229;
constexpr u16 kShrineBase = 10809;
constexpr u16 kLocked = 3262;
constexpr u8 kLockedBit = 0x80;
constexpr u32 kOpenMode = 2;

// An id past 16 bits gives null; the cast alone would wrap it, 65537 to 1, and fetch some other
// text.
const char16_t* Text(u32 id) { return id <= 0xFFFF ? StringTableGetString(static_cast<u16>(id)) : nullptr; }

// The object's own byte from the server (shrine number, lock and trap).
u8 ObjectByte(Unit* unit) {
  const auto* data = static_cast<const ObjectData*>(unit->uTypeData);
  return data ? data->nObjectCode1 : 0;
}

// The warp text of the first room tile in the object's room, else in its
// neighbours; false when no room has one.
bool OpenWarpName(Unit* object, const char16_t** name) {
  GameRoom* room = UnitGetRoom(object);
  if (!room) return false;
  // The first tile found settles the search even if its warp has no name: the object's text is
  // then null and the neighbours are not tried.
  if (Unit* tile = RoomFindWarpTile(room->ptUnitFirst)) {
    *name = RoomTileGetWarpName(room, tile);
    return true;
  }
  GameRoom** near = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(room, &near, &count);
  for (u32 i = 0; i < count; ++i) {
    if (!near[i] || near[i] == room) continue;
    if (Unit* tile = RoomFindWarpTile(near[i]->ptUnitFirst)) {
      *name = RoomTileGetWarpName(near[i], tile);
      return true;
    }
  }
  return false;
}

const char16_t* ObjectName(Unit* unit) {
  const ObjectsRecord* row = unit->dwClassId < static_cast<u32>(DataTablesGetObjectsCount())
                                 ? DataTablesGetObjectsRecord(static_cast<i32>(unit->dwClassId))
                                 : nullptr;
  if (!row) return nullptr;
  const char16_t* warp = nullptr;
  // Stands before the door rule, so an open door that is also a warp shows where it leads. With no
  // tile near, the later rules still apply.
  if (row->nOpenWarp && unit->dwMode == kOpenMode && OpenWarpName(unit, &warp)) return warp;
  if (row->nIsDoor) {
    switch (unit->dwMode) {
      case 0:
        return Text(kDoorClosed);
      case 4:
      case 5:
        return Text(kDoorLocked);
      case 6:
        return Text(kDoorBroken);
      default:
        return Text(kDoorOpen);
    }
  }
  // Must precede the lock test: a shrine's byte is a number, and 128 or more would read as the
  // locked bit. Byte 3 gives text 10812.
  if (row->nSubClass & 1) return Text(kShrineBase + ObjectByte(unit));
  if (row->nLockable && (ObjectByte(unit) & kLockedBit)) return Text(kLocked);
  return row->wszName;
}

}  // namespace

Unit* RoomFindWarpTile(Unit* first) {
  for (Unit* u = first; u; u = u->ptRoomNext)
    if (u->eType == UNIT_ROOMTILE) return u;
  return nullptr;
}

const char16_t* RoomTileGetWarpName(GameRoom* room, Unit* roomTile) {
  DrlgRoom* drlg = room ? DungeonGetDrlgRoom(room) : nullptr;
  if (!drlg) return nullptr;
  // A warp that leads nowhere has no name.
  GameRoom* far = DrlgGetWarpDestination(drlg, roomTile ? static_cast<i32>(roomTile->dwClassId) : -1, nullptr, nullptr);
  const LevelsRecord* row = far ? DataTablesGetLevelsRecord(DungeonGetLevelId(far)) : nullptr;
  return row ? row->wszLevelWarp : nullptr;
}

const char16_t* ClientUnitGetName(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  switch (unit->eType) {
    case UNIT_MONSTER: {
      const char16_t* own = MonsterGetName(unit);
      // An empty own name counts as none, so the class's text is used.
      if (own && own[0]) return own;
      const MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(unit->dwClassId));
      return row ? Text(row->wNameStr) : nullptr;
    }
    case UNIT_ITEM: {
      const ItemsRecord* row = DataTablesGetItemsRecord(static_cast<i32>(unit->dwClassId));
      return row ? Text(row->wNamestr) : nullptr;
    }
    case UNIT_OBJECT:
      return ObjectName(unit);
    default:
      return nullptr;
  }
}
