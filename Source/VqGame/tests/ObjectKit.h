// Objects reshaped for a test: an object of a class whose row the test sets
// (restored after), its operation by the kit's player, frames run, the items
// that lie around it, and a chest treasure that drops exactly one item a
// roll so drops can be counted.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "PlayerClientKit.h"
#include "TableKeep.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/TreasureClass.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/UNIT/SUnit.h"

namespace srvtest {

class ObjectKit : public PlayerClientKit {
 protected:
  void TearDown() override {
    m_tcKeeps.clear();
    m_keeps.clear();
    PlayerClientKit::TearDown();
  }
  ObjectsRecord* Row(i32 cls) {
    ObjectsRecord* row = DataTablesGetObjectsRecord(cls);
    bool kept = false;
    for (const auto& k : m_keeps) kept |= k->at == row;
    if (!kept) m_keeps.push_back(std::make_unique<Keep<ObjectsRecord>>(row));
    return row;
  }
  // An object of `cls` with no init, the operate row given, at the next free
  // town square.
  Unit* Object(i32 cls, u8 operateFn, u32 mode = 0) {
    ObjectsRecord* row = Row(cls);
    row->nInitFn = 0;
    row->nPreOperate = 0;
    row->nOperateFn = operateFn;
    Unit* o = New(UNIT_OBJECT, cls, SUNIT_CREATE_PLACE, mode);
    EXPECT_NE(o, nullptr);
    return o;
  }
  i32 Operate(Unit* o, Unit* by) {
    i32 handled = 0;
    return ObjectsOperate(m_game, by, UNIT_OBJECT, o->dwUnitId, &handled);
  }
  void RunFrames(i32 n) {
    for (i32 i = 0; i < n; ++i) {
      ++m_game->nFrame;
      EventRunFrame(m_game);
    }
  }
  static ObjectData* Data(Unit* o) { return static_cast<ObjectData*>(o->uTypeData); }
  static bool Selectable(Unit* o) { return (o->dwFlags & OBJECT_FLAG_SELECTABLE) != 0; }

  // Units of a type in the object's room and its neighbours.
  static std::vector<Unit*> Around(Unit* o, u32 type) {
    std::vector<Unit*> out;
    GameRoom* room = UnitGetRoom(o);
    if (!room) return out;
    GameRoom** rooms = nullptr;
    u32 n = 0;
    DungeonGetAdjacentRooms(room, &rooms, &n);
    std::vector<GameRoom*> all(rooms, rooms + n);
    if (std::find(all.begin(), all.end(), room) == all.end()) all.push_back(room);
    for (GameRoom* r : all)
      for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext)
        if (u->eType == type) out.push_back(u);
    return out;
  }
  // Removes every item on the ground around the object.
  void ClearItems(Unit* o) {
    for (Unit* i : Around(o, UNIT_ITEM)) SUnitRemove(m_game, i);
  }

  // Every chest treasure class of the difficulty drops one item of the code
  // per roll (none at all with empty).
  void OneItemChests(const char (&code)[5], bool empty = false) {
    m_entry.dwClassicStart = 0;
    m_entry.dwStart = 0;
    m_entry.wItem = static_cast<u16>(DataTablesGetItemsIndexFromCode(ItemCode(code)));
    m_entry.nRow = 0;
    m_entry.wFlags = 0;
    for (i32 act = 0; act < 5; ++act)
      for (i32 tier = 0; tier < 3; ++tier) {
        TreasureClass* tc = DataTablesGetChestTreasureClass(m_game->bDifficulty, act, tier);
        if (!tc) continue;
        bool kept = false;
        for (const auto& k : m_tcKeeps) kept |= k->at == tc;
        if (!kept) m_tcKeeps.push_back(std::make_unique<Keep<TreasureClass>>(tc));
        tc->nEntries = empty ? 0 : 1;
        tc->dwClassicTotal = empty ? 0 : 1;
        tc->dwTotal = empty ? 0 : 1;
        tc->nPicks = 1;
        tc->nNoDrop = 0;
        for (i16& q : tc->anQuality) q = 0;
        tc->pEntries = &m_entry;
      }
  }

  std::vector<std::unique_ptr<Keep<ObjectsRecord>>> m_keeps;
  std::vector<std::unique_ptr<Keep<TreasureClass>>> m_tcKeeps;
  TreasureClassEntry m_entry{};
};

}  // namespace srvtest
