// The town vendor's world: a player with its own client talking to a kit NPC
// whose store outlives it, the player's requests sent as the client's
// messages through the dispatcher, and the 0x2A answers read back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ItemKit.h"
#include "PlayerClientKit.h"
#include "Tessel/KBytes.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrNpc.h"
#include "VqGame/UNIT/SUnitProxy.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace srvtest {

// One 0x2A answer.
struct NpcAnswer {
  u8 kind, result;
  u32 id, gold;
};

class NpcKit : public ItemKit {
 protected:
  void SetUp() override {
    ItemKit::SetUp();
    m_player = SeededPlayer();
    ASSERT_NE(m_player, nullptr);
    m_client = AttachClient(m_game, m_player);
    ASSERT_NE(m_client, nullptr);
    StatsSetUnitStat(m_player, 12, 1, 0);
  }
  void TearDown() override {
    DetachClient(m_game, m_player, m_client);
    ItemKit::TearDown();
  }
  // A kit NPC standing in town, its class's store its inventory.
  Unit* Npc(i32 cls) { return New(UNIT_MONSTER, cls, SUNIT_CREATE_PLACE, 1, 0, true); }
  // The player starts talking to the NPC (ending any other talk).
  void Talk(Unit* npc, Unit* player = nullptr) {
    Unit* p = player ? player : m_player;
    if (Unit* was = SUnitGetInteractUnit(m_game, p)) NpcEndInteraction(p, was);
    MonsterAIStartNpcInteraction(m_game, p, npc, nullptr);
  }
  void Gold(i32 carried, i32 stash = 0) {
    StatsSetUnitStat(m_player, 14, carried, 0);
    StatsSetUnitStat(m_player, 15, stash, 0);
  }
  i32 Carried() { return StatsGetUnitStat(m_player, 14, 0); }
  i32 Stashed() { return StatsGetUnitStat(m_player, 15, 0); }
  // A client message of the id with 32-bit fields after it.
  i32 Send(u8 id, std::vector<u32> fields, i32 length = -1) {
    std::vector<u8> m(1 + 4 * fields.size());
    m[0] = id;
    for (size_t i = 0; i < fields.size(); ++i) KStore32(m.data() + 1 + 4 * i, fields[i]);
    return PlrMsgDispatch(m_game, m_player, m.data(), length < 0 ? static_cast<i32>(m.size()) : length);
  }
  i32 Open(Unit* npc, bool gamble = false) { return Send(0x38, {gamble ? 2u : 1u, npc->dwUnitId, 0}); }
  i32 Buy(Unit* npc, Unit* item, u32 buffer = 0, bool fill = false) {
    return Send(0x32, {npc->dwUnitId, item->dwUnitId, buffer | (fill ? 0x80000000u : 0), 0});
  }
  i32 Sell(Unit* npc, Unit* item) { return Send(0x33, {npc->dwUnitId, item->dwUnitId, item->dwMode, 0}); }
  i32 Repair(Unit* npc, Unit* item, bool all = false) {
    return Send(0x35, {npc->dwUnitId, item ? item->dwUnitId : 0, 0, all ? 0x80000000u : 0});
  }
  // The 0x2A answers queued since the last call.
  std::vector<NpcAnswer> Answers() {
    std::vector<NpcAnswer> out;
    for (const std::vector<u8>& m : TakeQueuedMessages(m_client))
      if (m[0] == 0x2A) out.push_back({m[1], m[2], KLoad32(m.data() + 7), KLoad32(m.data() + 11)});
    return out;
  }
  // The one answer queued.
  NpcAnswer Only() {
    std::vector<NpcAnswer> a = Answers();
    EXPECT_EQ(a.size(), 1u);
    return a.empty() ? NpcAnswer{0xFF, 0xFF, 0, 0} : a[0];
  }
  static std::vector<Unit*> Items(Inventory* inv) {
    std::vector<Unit*> out;
    for (Unit* i = inv ? INVENTORYGetFirstItem(inv) : nullptr; i; i = INVENTORYGetNextItem(i)) out.push_back(i);
    return out;
  }
  static Unit* FindCode(Inventory* inv, const char* code) {
    for (Unit* i : Items(inv))
      if (ITEMSGetItemsRecord(i) == DataTablesGetItemsRecord(ItemRowOf(code))) return i;
    return nullptr;
  }
  // An item of the code stored in the player's inventory grid.
  Unit* Carry(const char* code, i32 quality = 2) {
    Unit* item = Make(code, quality, 5, 7, 8);
    if (!item) return nullptr;
    ITEMSDataSetPage(item, 0);
    return ItemModeAutoPlaceInPage(m_game, m_player, item, 0, 0, __FILE__, __LINE__) ? item : nullptr;
  }

  Unit* m_player = nullptr;
  ClientRecord* m_client = nullptr;
};

}  // namespace srvtest
