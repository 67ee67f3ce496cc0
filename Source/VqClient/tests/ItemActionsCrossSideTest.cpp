// The server's item-mode soak (seed 5, 5,000 operations) with a client that
// was told the soak's town, player and ground items: after each operation
// what a frame's update sends goes through the client's cutter and dispatch,
// and then every item the client holds is the server's item of that id in the
// same mode, place and holder, every item the server's player holds is held
// by the client, and the player's own stat values are the server's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CrossSideClient.h"
#include "ItemSoakClient.h"
#include "ItemScript.h"
#include "PlayerClientKit.h"
#include "Platform/PlatTime.h"
#include "SrvScript.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/UNIT/SUnit.h"
#include "net/SRC/VqNet.h"

namespace {

i64 Holder(Unit* u) {
  InventoryNode* n = INVENTORYGetItemNode(u);
  return n && INVENTORYIsValid(n->inventory) && n->inventory->owner ? n->inventory->owner->dwUnitId : -1;
}

std::vector<Unit*> gHeld;

// What differs between the client's items and the server's, "" when nothing.
std::string Disagreement(KGAMEDATA* game, Unit* player) {
  gHeld.clear();
  ClientUnitRowForEach(ClientUnitTableRow(UNIT_ITEM), [](Unit* u) { gHeld.push_back(u); });
  for (Unit* c : gHeld) {
    const std::string which = "item " + std::to_string(c->dwUnitId) + ": ";
    Unit* s = SUnitFindUnit(game, UNIT_ITEM, c->dwUnitId);
    if (!s) return which + "the client holds it, the server has none";
    const std::string where = " (server " + vqsrv::ItemModeWhere(s) + ")";
    // A dropped copy may still be falling.
    if (c->dwMode != s->dwMode && !(s->dwMode == ITEM_MODE_ON_GROUND && c->dwMode == 5))
      return which + "mode " + std::to_string(c->dwMode) + where;
    if (s->dwMode == ITEM_MODE_BODY && ITEMSDataGetBodyLocation(c) != ITEMSDataGetBodyLocation(s))
      return which + "body location " + std::to_string(ITEMSDataGetBodyLocation(c)) + where;
    if ((s->dwMode == ITEM_MODE_STORED || s->dwMode == ITEM_MODE_BELT) &&
        (INVENTORYItemStaticX(c) != INVENTORYItemStaticX(s) || INVENTORYItemStaticY(c) != INVENTORYItemStaticY(s)))
      return which + "cell " + std::to_string(INVENTORYItemStaticX(c)) + "," +
             std::to_string(INVENTORYItemStaticY(c)) + where;
    if (s->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(c) != ITEMSDataGetPage(s))
      return which + "page " + std::to_string(ITEMSDataGetPage(c)) + where;
    if (Holder(c) != Holder(s)) return which + "holder " + std::to_string(Holder(c)) + where;
  }
  for (Unit* it = INVENTORYGetFirstItem(player->pInventory); it; it = INVENTORYGetNextItem(it))
    if (!FindClientUnit(it->dwUnitId, UNIT_ITEM))
      return "item " + std::to_string(it->dwUnitId) + ": the server's player holds it" + " (" +
             vqsrv::ItemModeWhere(it) + "), the client none";
  // The player's own values are what the client is sent of these stats (the
  // soak's items carry theirs outside their records, which the client never
  // gets).
  Unit* own = GetPlayerUnit();
  for (i32 stat : itemsoak::kStats)
    if (StatsGetUnitBaseStat(own, stat, 0) != StatsGetUnitBaseStat(player, stat, 0))
      return "stat " + std::to_string(stat) + " is " + std::to_string(StatsGetUnitBaseStat(own, stat, 0)) +
             " on the client, " + std::to_string(StatsGetUnitBaseStat(player, stat, 0)) + " on the server";
  return "";
}

class ClientItemActionsCrossSide : public srvtest::PlayerClientKit {
 protected:
  void SetUp() override {
    PlayerClientKit::SetUp();
    if (HasFatalFailure()) return;
    PlatTestClockEnable(true);
    CrossSideResetClientSettings();
    ClientGameInit();
  }
  void TearDown() override {
    ClientShutdown();
    PlatTestClockEnable(false);
    PlayerClientKit::TearDown();
  }
};

TEST_F(ClientItemActionsCrossSide, EveryAnswerOfTheItemModeSoakLeavesTheClientsItemsTheServers) {
  bool joined = false;
  u64 ops = 0, mismatches = 0, actions = 0, carried = 0;
  std::string first;
  const auto onSent = [&](KGAMEDATA* game, const std::vector<std::string>& sent) {
    Unit* player = SUnitFindUnit(game, UNIT_PLAYER, itemsoak::kPlayer);
    if (!player) return;
    if (!joined && !(joined = itemsoak::Join(game, player))) return;
    ++ops;
    const std::vector<std::string> frame = itemsoak::FrameAround(game, player, sent);
    for (const std::string& s : frame)
      if (s.size() > 6 && (s.compare(4, 2, "9c") == 0 || s.compare(4, 2, "9d") == 0)) ++actions;
    std::string bad = itemsoak::Dispatch(frame) ? Disagreement(game, player) : "a line is no whole message";
    if (!bad.empty() && mismatches++ < 5) first += "\n  op " + std::to_string(ops - 1) + ": " + bad;
    for (Unit* c : gHeld) carried += Holder(c) == static_cast<i64>(player->dwUnitId);
  };
  const vqsrv::ItemModeSoakResult r = vqsrv::ItemModeSoak(5, 5000, nullptr, onSent, false);
  ASSERT_TRUE(joined) << "the client could not be told the soak's town and player";
  EXPECT_EQ(r.mismatches, 0u) << r.firstMismatch;
  EXPECT_EQ(ops, 5000u);
  EXPECT_EQ(mismatches, 0u) << first;
  // Many answers moved items, and the player carried some most of the time.
  EXPECT_GT(actions, 500u);
  EXPECT_GT(carried, 5000u);
}

}  // namespace
