// The fixture of the later acts' quest tests: the damage world's level and
// town counted as one act for the test, so the server routes events to that
// act's records, with the helpers the scripts' tests share.
#pragma once

#include "QuestKit.h"
#include "TableKeep.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace questtest {

class QuestActKit : public HookKit {
 protected:
  explicit QuestActKit(u8 act) : m_act(act) {}
  void SetUp() override {
    HookKit::SetUp();
    CountAsAct();
  }
  void TearDown() override {
    m_acts.clear();
    HookKit::TearDown();
  }
  void CountAsAct() {
    for (i32 level : {kDamageLevel, kTownLevel}) {
      m_acts.push_back(std::make_unique<srvtest::Keep<u8>>(&DataTablesGetLevelsRecord(level)->nAct));
      DataTablesGetLevelsRecord(level)->nAct = m_act;
    }
  }
  // A new game for the next case of a table.
  void Fresh(bool expansion = false) {
    m_acts.clear();
    vqsrv::DamageOptions options;
    options.expansion = expansion;
    Open(options);
    m_placed = 0;
    QuestsCreateAll(Game());
    CountAsAct();
    TakeHooks();
  }
  Unit* Joined(const std::string& name, bool fresh = true) {
    Unit* p = Player(name);
    QuestsPlayerLoaded(Game(), p, fresh ? 1 : 0);
    return p;
  }
  Unit* InTown(const std::string& name) {
    Lines({"new " + name + " player 0 town"});
    QuestsPlayerLoaded(Game(), U(name), 1);
    return U(name);
  }
  Unit* Npc(i32 cls) { return Monster("m" + std::to_string(cls) + "_" + std::to_string(++m_made), cls); }
  // A monster of the class bound to the quest.
  Unit* Bound(i32 cls, i32 questId) {
    Unit* m = Npc(cls);
    QuestsNotifySpecialUnit(Game(), m, questId);
    return m;
  }
  Unit* Object(Unit* near, i32 cls, u32 mode = 0) {
    // A few squares beside the unit, one apart, inside its room.
    const i32 n = m_placed++;
    return SUnitCreate(Game(), UNIT_OBJECT, cls, UnitGetX(near) + 1 + n % 4, UnitGetY(near) + 2 + n / 4 % 4,
                       UnitGetRoom(near), SUNIT_CREATE_PLACE, mode, 0);
  }
  i32 Operate(Unit* player, Unit* object, i32 (*fn)(ObjOperateParams*)) {
    ObjOperateParams p{Game(), object, player, QuestsGetSeed(Game()), static_cast<i32>(object->dwClassId)};
    return fn(&p);
  }
  void Init(Unit* object, void (*fn)(ObjInitParams*)) {
    ObjInitParams p{Game(), object, UnitGetRoom(object), QuestsGetSeed(Game()), ObjectGetTxt(object),
                    UnitGetX(object), UnitGetY(object)};
    fn(&p);
  }
  bool Offers(Unit* player, Unit* npc, u16 text) {
    const std::vector<u16> t = Talk(player, npc);
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  bool Bit(Unit* p, i32 index, i32 bit) { return QUESTRECORDGetQuestState(Flags(p), index, bit) != 0; }
  void SetBit(Unit* p, i32 index, i32 bit) { QUESTRECORDSetQuestState(Flags(p), index, bit); }
  void Updates(i32 n) {
    for (i32 i = 0; i < n; ++i) QuestsUpdate(Game());
  }
  Unit* Give(Unit* p, const char* code) {
    Unit* item = QuestsGiveItem(Game(), p, ItemCode(code), 0, 2, 0);
    EXPECT_NE(item, nullptr) << code;
    return item;
  }
  bool Holds(Unit* p, const char* code) { return ItemsFindByCode(Game(), p, ItemCode(code)) != nullptr; }
  // The unit's room and those beside it.
  static std::vector<GameRoom*> Around(Unit* near) {
    GameRoom* room = UnitGetRoom(near);
    GameRoom** list = nullptr;
    u32 count = 0;
    DungeonGetAdjacentRooms(room, &list, &count);
    std::vector<GameRoom*> rooms(list, list + count);
    if (std::find(rooms.begin(), rooms.end(), room) == rooms.end()) rooms.push_back(room);
    return rooms;
  }
  // Units of the type and class (items: of the code's row) around the unit.
  static i32 Near(Unit* near, u32 type, i32 cls) {
    i32 n = 0;
    for (GameRoom* r : Around(near))
      for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext)
        if (u->eType == type && static_cast<i32>(u->dwClassId) == cls) ++n;
    return n;
  }
  static i32 Lying(Unit* near, const char* code) {
    i32 n = 0;
    for (GameRoom* r : Around(near))
      for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext)
        if (u->eType == UNIT_ITEM && ITEMSGetItemsRecord(u) && ITEMSGetItemsRecord(u)->dwCode == ItemCode(code)) ++n;
    return n;
  }
  static constexpr i32 kDamageLevel = 21, kTownLevel = 1;
  u8 m_act;
  std::vector<std::unique_ptr<srvtest::Keep<u8>>> m_acts;
  i32 m_made = 0;
  i32 m_placed = 0;
};

}  // namespace questtest
