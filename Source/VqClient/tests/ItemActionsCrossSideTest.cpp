// The server's item-mode soak (seed 5, 5,000 operations) with a client that
// was told the soak's town, player and ground items: after each operation
// what a frame's update sends goes through the client's cutter and dispatch,
// and then every item the client holds is the server's item of that id in the
// same mode, place and holder, every item the server's player holds is held
// by the client, and the player's value of every stat the client was sent
// is the server's. The belt, stack, tome and socket requests go the same way
// one by one, as the client's messages.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <sstream>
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
#include "VqCommon/ITEMS/ItemRules.h"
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
  // The player's own values of every stat the client was sent (the soak's
  // items carry theirs outside their records, which the client never gets).
  Unit* own = GetPlayerUnit();
  for (i32 stat : itemsoak::SentOwnStats())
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
    itemsoak::SentOwnStats().clear();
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
  // The join's stats and those the soak's uses changed.
  for (i32 stat : {0, 2, STATS_MAXHP, STATS_LEVEL}) EXPECT_EQ(itemsoak::SentOwnStats().count(stat), 1u) << stat;
}

// The belt, stack, tome and socket requests, each sent as the client's
// message through the server's dispatcher, its answer and the frame's
// update through the client's cutter and dispatch.
TEST_F(ClientItemActionsCrossSide, TheBeltStackTomeAndSocketRequestsLeaveTheClientsItemsTheServers) {
  vqsrv::ItemsSession session;
  std::vector<std::string> out;
  std::string why;
  ASSERT_TRUE(session.Run("player 0", &out, &why));
  KGAMEDATA* game = session.World().Game();
  Unit* player = SUnitFindUnit(game, UNIT_PLAYER, itemsoak::kPlayer);
  ASSERT_NE(player, nullptr);
  for (i32 stat : {0, 2}) StatsSetUnitStat(player, stat, 60, 0);
  // The items lying by the player, by name.
  std::map<std::string, std::string> id;
  const std::pair<const char*, const char*> kItems[] = {
      {"p0", "hp1"}, {"p1", "hp1"}, {"p2", "hp1"}, {"p3", "hp1"}, {"p4", "hp1"}, {"p5", "hp1"},
      {"a1", "aqv"}, {"a2", "aqv"}, {"book", "tbk"}, {"s1", "tsc"}, {"s2", "tsc"},
      {"helm", "hlm"}, {"g1", "gms"}, {"g2", "gmr"}};
  for (const auto& [name, code] : kItems) {
    out.clear();
    ASSERT_TRUE(session.Run(std::string("create ") + code + " quality 2", &out, &why));
    ASSERT_FALSE(out.empty());
    ASSERT_EQ(out[0].rfind("item ", 0), 0u) << code << ": " << out[0];
    id[name] = out[0].substr(5, out[0].find(' ', 5) - 5);
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, static_cast<u32>(std::stoul(id[name])));
    ASSERT_NE(item, nullptr);
    ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
    // A tome with room for the two scrolls.
    if (std::string(name) == "book") StatsSetUnitStat(item, 70, 5, 0);
    if (std::string(name) == "helm") {
      ITEMSDataSetFlags(item, ITEMFLAG_SOCKETED, 1);
      ITEMSSetSocketCount(item, 2);
    }
    out.clear();
    ASSERT_TRUE(session.Run("ground " + id[name], &out, &why));
    ASSERT_EQ(item->dwMode, static_cast<u32>(ITEM_MODE_ON_GROUND)) << name;
  }
  ASSERT_TRUE(itemsoak::Join(game, player));
  ASSERT_TRUE(FindClientUnit(static_cast<u32>(std::stoul(id["helm"])), UNIT_ITEM)) << "the client sees the ground";
  // Each request as "WORD NAME..." (names replaced by the items' ids).
  const char* const kSteps[] = {
      // Potions picked up go to the belt; one taken off, put back, swapped,
      // one used from it and one moved there from the grid.
      "pick p0", "pick p1", "pick p2", "pick p3", "pick p4",
      "unbelt p0", "belt p0 0", "unbelt p1", "swapbelt p1 p2", "place p2 0 0 0", "usebelt p3",
      "pick p5 cursor", "place p5 1 0 0", "beltfrom p5", "beltfrom p2",
      // Arrows stacked onto arrows.
      "pick a1", "pick a2 cursor", "stack a2 a1",
      // Scrolls into their tome, from the cursor and from the ground.
      "pick book", "pick s1 cursor", "tome s1 book", "tome s2 book",
      // Gems into the helm's sockets, in the grid and then worn.
      "pick helm cursor", "place helm 2 0 0", "pick g1 cursor", "socket g1 helm", "take helm", "equip helm 1",
      "pick g2 cursor", "socket g2 helm"};
  // Where the server has each of them, and how many a stack or tome holds.
  const auto places = [&] {
    std::string all;
    for (const auto& [name, which] : id) {
      Unit* u = SUnitFindUnit(game, UNIT_ITEM, static_cast<u32>(std::stoul(which)));
      all += name + (u ? " " + vqsrv::ItemModeWhere(u) + " qty " + std::to_string(StatsGetUnitStat(u, 70, 0)) : " gone") + "\n";
    }
    return all;
  };
  u64 actions = 0;
  for (const char* step : kSteps) {
    SCOPED_TRACE(step);
    std::vector<std::string> words;
    std::string word;
    for (std::istringstream in(step); in >> word;) words.push_back(id.count(word) ? id[word] : word);
    const std::string asked = vqsrv::ItemModeCommandMessage(words, UnitGetX(player), UnitGetY(player));
    ASSERT_FALSE(asked.empty());
    const std::string before = places();
    out.clear();
    ASSERT_TRUE(session.Run("msg " + asked, &out, &why));
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "result 0");
    EXPECT_NE(places(), before) << "the request moved nothing";
    const std::vector<std::string> frame =
        itemsoak::FrameAround(game, player, std::vector<std::string>(out.begin() + 1, out.end()));
    for (const std::string& s : frame)
      if (s.size() > 6 && (s.compare(4, 2, "9c") == 0 || s.compare(4, 2, "9d") == 0)) ++actions;
    ASSERT_TRUE(itemsoak::Dispatch(frame));
    EXPECT_EQ(Disagreement(game, player), "");
    EXPECT_EQ(vqsrv::ItemModeCheckHolder(game, player), "");
    // A stack's or tome's count is the server's too.
    for (Unit* c : gHeld)
      if (Unit* s = SUnitFindUnit(game, UNIT_ITEM, c->dwUnitId))
        EXPECT_EQ(StatsGetUnitStat(c, 70, 0), StatsGetUnitStat(s, 70, 0)) << "quantity of item " << c->dwUnitId;
  }
  EXPECT_GE(actions, std::size(kSteps));
}

}  // namespace
