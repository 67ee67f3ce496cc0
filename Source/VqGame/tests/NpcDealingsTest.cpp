// A vendor store's rules: the item level the NPC's act allows, the quality
// roll's thresholds, which goods stay in the store, which store items a
// player may be shown in the store and while gambling; stores and gamble
// stocks opened, filled and renewed through the client's 0x38 (the NPC's AI
// hearing of it), the smith's service on the cursor item, the act-1 vendor's
// reset and the act travels' waypoints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "ItemKit.h"
#include "NpcKit.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqCommon/DATATBLS/QualityItems.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqGame/PLAYER/PlrNpc.h"
#include "VqGame/UNIT/SUnitProxy.h"

namespace {

using srvtest::ItemKit;

// The tests on this fixture call the store rules directly, with no client attached and no talk
// begun, so each expected value is the rule's own result and not that of a message handler.
class NpcDealings : public ItemKit {
 protected:
  Unit* Npc(i32 cls) { return New(UNIT_MONSTER, cls, SUNIT_CREATE_PLACE, 1, 0, false); }
};

// The cap is a ceiling and not a replacement: for class 148 in difficulty 0 a level of 45 comes
// down to 12 while 8 stays 8. Class 178 caps the same 45 at 20, and in difficulties 1 and 2 the
// level passes through unchanged.
TEST_F(NpcDealings, TheNpcsActCapsTheStoreLevelInNormalDifficultyOnly) {
  struct Case {
    i32 cls;  // its act
    u8 difficulty;
    i32 level, capped;
  } cases[] = {{148, 0, 45, 12}, {148, 0, 8, 8}, {178, 0, 45, 20}, {148, 1, 45, 45}, {178, 2, 60, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cls << " difficulty " << int(c.difficulty) << " level " << c.level);
    m_game->bDifficulty = c.difficulty;
    EXPECT_EQ(NpcCapStoreLevel(m_game, Npc(c.cls), c.level), c.capped);
  }
  // The last case leaves difficulty 2 in the game, so 0 is put back before the fixture is torn
  // down.
  m_game->bDifficulty = 0;
}

// The cases stand on both sides of each border. At level 4 a roll of 90 gives quality 2 and 91
// gives 1; levels 5 and 9 test the two ends of one band, 85 giving 2 and 86 giving 3; at level 10
// the border lies between 74 and 75.
TEST_F(NpcDealings, TheQualityRollsThresholdsFollowTheItemLevel) {
  // A seed whose next step leaves the low word at r modulo 100.
  auto seedFor = [](u32 r) {
    // Tries the seeds 1, 2, 3 and so on until one fits. The loop has no other end, so r must be
    // below 100: a remainder of 100 or more would be searched for without end.
    for (u32 v = 1;; ++v) {
      SeedRecord s;
      SeedInit(&s, v);
      // The step is taken on a copy because the roll under test makes that step itself. Returning
      // the stepped seed would hand the roll the number after r.
      SeedRecord probe = s;
      SeedStep(&probe);
      if (SeedGetLow(&probe) % 100 == r) return s;
    }
  };
  struct Case {
    i32 level;
    u32 r;
    i32 quality;
  } cases[] = {{4, 90, 2}, {4, 91, 1}, {1, 99, 1}, {5, 85, 2}, {9, 86, 3}, {10, 74, 2}, {10, 75, 3}, {60, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " r " << c.r);
    SeedRecord s = seedFor(c.r);
    EXPECT_EQ(NpcRollStoreQuality(&s, c.level), c.quality);
  }
}

// Two separate rules meet here. The vendor's list depends on the NPC: hp1 stays at 148 but not at
// 154. The strong potions depend on the difficulty: hp4 is refused at the vendor in 0, yet
// permanent in 1 even at the smith. hp3 in difficulty 2 shows that the second rule does not reach
// down to the weaker potions.
TEST_F(NpcDealings, PermanentGoodsAreTheVendorsListAndTheStrongPotionsAboveNormal) {
  Unit* vendor = Npc(148);
  Unit* smith = Npc(154);
  struct Case {
    const char* code;
    Unit* npc;
    u8 difficulty;
    BOOL permanent;
  } cases[] = {{"hp1", vendor, 0, 1}, {"aqv", vendor, 0, 1}, {"hp1", smith, 0, 0}, {"swd", vendor, 0, 0},
               {"hp4", vendor, 0, 0}, {"hp4", smith, 1, 1},  {"mp5", vendor, 2, 1}, {"hp3", vendor, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " difficulty " << int(c.difficulty));
    m_game->bDifficulty = c.difficulty;
    Unit* item = Make(c.code, 2, 1, 1, 2);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(NpcIsPermanentStoreItem(m_game, c.npc, item), c.permanent);
  }
  m_game->bDifficulty = 0;
}

TEST_F(NpcDealings, AStoreShowsIdentifiedGoodsAndAGambleScreenTheOwnStock) {
  Unit* gambler = Npc(147);
  Unit* p = SeededPlayer();
  NpcProxy* e = NpcProxyFind(m_game, 147, nullptr);
  Unit* known = Make("swd", 2, 1, 1, 2);
  Unit* unknown = Make("swd", 2, 1, 3, 4);
  // Both swords have the same code and quality, and the flag is forced on each, so the test does
  // not depend on how the kit creates them.
  ITEMSDataSetFlags(known, ITEMFLAG_IDENTIFIED, 1);
  ITEMSDataSetFlags(unknown, ITEMFLAG_IDENTIFIED, 0);
  // No node yet, or a store node: identified goods only.
  EXPECT_TRUE(NpcCanSeeStoreItem(m_game, p, gambler, known, 0));
  EXPECT_FALSE(NpcCanSeeStoreItem(m_game, p, gambler, unknown, 0));
  // This call must stay below the first checks, which need a player without a node. The node it
  // makes is not gambling until the flag is set further down, so the same refusal is tested in
  // both states.
  NpcPlayerStore* node = NpcProxyGetPlayerNode(m_game, e, p, 1);
  EXPECT_FALSE(NpcCanSeeStoreItem(m_game, p, gambler, unknown, 0));
  // Gambling: a withdrawn item always, others only from the own stock.
  node->bGambling = 1;
  // An empty stock is enough: neither sword is in it, so the unidentified one passes only through
  // the last argument, which marks it as withdrawn.
  node->pStore = INVENTORYAlloc(m_game->pMemPool, nullptr);
  EXPECT_TRUE(NpcCanSeeStoreItem(m_game, p, gambler, unknown, 1));
  // The identified sword that the store showed above is refused now, since gambling asks whether
  // the item is in the player's stock and not whether it is identified.
  EXPECT_FALSE(NpcCanSeeStoreItem(m_game, p, gambler, known, 0));
}

}  // namespace

namespace {

using srvtest::NpcKit;

class NpcStores : public NpcKit {};

TEST_F(NpcStores, TheStoreLevelFollowsTheActCapInNormalDifficultyOnly) {
  struct Case {
    u8 difficulty;
    i32 top;  // the highest item level
  } cases[] = {{0, 12}, {1, 45}};
  // Level 40 lies far above the act's cap, so difficulty 0 must stop at 12 while difficulty 1
  // reaches 45, five above the player. With the kit's starting level of 1 the two cases could not
  // be told apart this way.
  StatsSetUnitStat(m_player, 12, 40, 0);
  Unit* npc = Npc(148);
  NpcProxy* e = NpcProxyFind(m_game, 148, nullptr);
  Talk(npc);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.difficulty));
    m_game->bDifficulty = c.difficulty;
    // Drops the stock made for the case before, so that the opening below fills the store under
    // this case's difficulty.
    NpcProxyResetStore(m_game, e, npc);
    ASSERT_EQ(Open(npc), 0);
    std::vector<Unit*> stock = Items(npc->pInventory);
    ASSERT_FALSE(stock.empty());
    i32 top = 0;
    for (Unit* item : stock) {
      EXPECT_LE(ITEMSDataGetLevelId(item), c.top);
      EXPECT_LE(ITEMSGetQuality(item), 4);
      EXPECT_TRUE(ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED));
      EXPECT_TRUE(item->dwFlags & 0x4) << "announced";
      top = std::max(top, ITEMSDataGetLevelId(item));
    }
    // The upper bound in the loop would also hold for a stock of nothing but low items. Equality
    // demands that at least one item reaches the highest level allowed.
    EXPECT_EQ(top, c.top);
    // The permanent goods are always there, the quiver full.
    EXPECT_NE(FindCode(npc->pInventory, "hp1"), nullptr);
    Unit* quiver = FindCode(npc->pInventory, "aqv");
    ASSERT_NE(quiver, nullptr);
    EXPECT_EQ(StatsGetUnitStat(quiver, 70, 0), ITEMSGetMaxStack(quiver));
  }
  m_game->bDifficulty = 0;
}

TEST_F(NpcStores, AStoreItemThatComesOutCrackedIsNeverOffered) {
  Unit* npc = Npc(148);
  // Every low-quality name is the refused one: five tries, then nothing.
  std::vector<std::string> names;
  // The rows are read until the table returns null. Even rows get "Cracked" and odd ones
  // "CRACKED", so the refusal has to work for both spellings.
  for (i32 r = 0; LowQualityItemsRecord* row = DataTablesGetLowQualityItemsRecord(r); ++r) {
    names.emplace_back(row->szName);
    std::snprintf(row->szName, sizeof(row->szName), "%s", r % 2 ? "CRACKED" : "Cracked");
  }
  ASSERT_FALSE(names.empty());
  const i32 before = ItemCount();
  // From the renaming to the restoring loop the table is altered, so a check that ends the test
  // early must not be added here. The assertion above is harmless, as it fails only when no row
  // was renamed.
  EXPECT_EQ(NpcCreateStoreItem(m_game, npc, ItemCode("swd "), 0, 1, 1, 1), nullptr);
  // An unchanged count shows that the refused tries were also destroyed, not merely kept out of
  // the store.
  EXPECT_EQ(ItemCount(), before);
  for (size_t r = 0; r < names.size(); ++r)
    std::snprintf(DataTablesGetLowQualityItemsRecord(static_cast<i32>(r))->szName, 32, "%s", names[r].c_str());
  Unit* low = NpcCreateStoreItem(m_game, npc, ItemCode("swd "), 0, 1, 1, 1);
  ASSERT_NE(low, nullptr);
  EXPECT_FALSE(NpcIsCrackedItem(low));
  EXPECT_TRUE(INVENTORYIsItemInInventory(npc->pInventory, low));
}

TEST_F(NpcStores, AGambleStockStartsWithARingAndAnAmuletAndStaysOnASecondOpening) {
  Unit* npc = Npc(147);
  Talk(npc);
  ASSERT_EQ(Open(npc, true), 0);
  Inventory* own = NpcProxyGetPlayerStore(m_game, 147, m_player);
  ASSERT_NE(own, nullptr);
  std::vector<Unit*> first = Items(own);
  ASSERT_GE(first.size(), 2u);
  // The stock lists its newest item first.
  auto oldest = [](std::vector<Unit*> v) {
    // Sorting by unit id recovers the order of creation, because later items get higher ids:
    // ids[0] is then the ring and ids[1] the amulet, whatever order the inventory lists them in.
    std::vector<u32> ids;
    for (Unit* i : v) ids.push_back(i->dwUnitId);
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  std::vector<u32> ids = oldest(first);
  EXPECT_EQ(ITEMSGetItemsRecord(SUnitFindUnit(m_game, UNIT_ITEM, ids[0])), DataTablesGetItemsRecord(Row("rin")));
  EXPECT_EQ(ITEMSGetItemsRecord(SUnitFindUnit(m_game, UNIT_ITEM, ids[1])), DataTablesGetItemsRecord(Row("amu")));
  for (Unit* item : first) EXPECT_FALSE(ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED));
  ASSERT_EQ(Open(npc, true), 0);
  // The same inventory with the same item ids means that the second opening neither rebuilt nor
  // refilled the stock.
  EXPECT_EQ(NpcProxyGetPlayerStore(m_game, 147, m_player), own);
  EXPECT_EQ(oldest(Items(own)), ids);
  // Leaving the NPC drops it.
  NpcEndInteraction(m_player, npc);
  // The pointer in own is stale from here on and must not be read again.
  EXPECT_EQ(NpcProxyGetPlayerStore(m_game, 147, m_player), nullptr);
}

TEST_F(NpcStores, APendingRestockRenewsTheStockOnlyForASoleCustomer) {
  Unit* npc = Npc(148);
  Unit* other = SeededPlayer();
  Talk(npc);
  ASSERT_EQ(Open(npc), 0);
  NpcProxy* e = NpcProxyFind(m_game, 148, nullptr);
  Inventory* stock = npc->pInventory;
  // A good the vendor never stocks marks the old stock.
  Unit* ring = Make("rin", 2, 1, 5, 6);
  ASSERT_EQ(ItemModeAutoPlaceInPage(m_game, npc, ring, 0, 0, __FILE__, __LINE__), 1);
  e->bRestockPending = 1;
  // Talk ends only the other player's earlier talk, so the first player remains a customer and the
  // vendor now has two.
  Talk(npc, other);
  ASSERT_EQ(Open(npc), 0);
  EXPECT_EQ(npc->pInventory, stock) << "two customers";
  EXPECT_NE(FindCode(stock, "rin"), nullptr);
  // The flag stays set, so the restock is put off and not lost: the next opening by a sole
  // customer carries it out.
  EXPECT_EQ(e->bRestockPending, 1);
  NpcEndInteraction(other, npc);
  ASSERT_EQ(Open(npc), 0);
  EXPECT_EQ(e->bRestockPending, 0);
  // The renewal may replace the inventory, so the checks read it through the NPC again and leave
  // the old stock pointer alone. The NPC and its proxy must agree on the same store.
  EXPECT_EQ(npc->pInventory, e->pStore);
  EXPECT_FALSE(Items(npc->pInventory).empty());
  EXPECT_EQ(FindCode(npc->pInventory, "rin"), nullptr);
}

TEST_F(NpcStores, ActionsAreIgnoredWhereTheNpcDoesNotOfferThem) {
  Unit* smith = Npc(154);
  Unit* vendor = Npc(148);
  struct Case {
    Unit* npc;
    bool talk;
    u32 action;
  } cases[] = {{vendor, false, 1}, {smith, true, 2}, {vendor, true, 2}, {vendor, true, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.npc->dwClassId << " action " << c.action);
    if (c.talk) Talk(c.npc);
    // A request the NPC does not offer still returns 0, as a valid message without effect. Only
    // the malformed ones at the end of the test return an error code.
    EXPECT_EQ(Send(0x38, {c.action, c.npc->dwUnitId, 0}), 0);
    EXPECT_TRUE(Items(c.npc->pInventory).empty());
    EXPECT_TRUE(Answers().empty());
  }
  // Too short, or naming no monster.
  EXPECT_EQ(Send(0x38, {1, vendor->dwUnitId, 0}, 12), 3);
  // This message has its full 13 bytes, one for the id and three fields of four, so it gets past
  // the length check that stops the 12-byte one and fails on the unit id.
  EXPECT_EQ(Send(0x38, {1, 0xFFFF00, 0}), 1);
}

}  // namespace

namespace {

using srvtest::NpcKit;

class NpcServices : public NpcKit {
 protected:
  // A plain sword on the player's cursor.
  Unit* OnCursor() {
    Unit* sword = Make("swd", 2, 5, 3, 4);
    EXPECT_NE(sword, nullptr);
    EXPECT_EQ(ItemModePutOnCursor(m_game, m_player, sword), 1);
    return sword;
  }
  // The result bytes of the 0x58 messages queued.
  std::vector<u8> ServiceResults() {
    std::vector<u8> out;
    // Taking the messages empties the client's queue, so each call sees only what came since the
    // last one, and any 0x2A answers waiting there are gone for Answers().
    for (const std::vector<u8>& m : srvtest::TakeQueuedMessages(m_client))
      if (m[0] == 0x58) out.push_back(m[5]);
    return out;
  }
};

TEST_F(NpcServices, TheSmithImbuesTheCursorItemOnceItsQuestIsDone) {
  // A level that rare names exist for.
  StatsSetUnitStat(m_player, 12, 30, 0);
  Unit* smith = Npc(154);
  Talk(smith);
  QuestRecord* q = UnitGetPlayerData(m_player)->pQuestData[0];
  ASSERT_NE(q, nullptr);
  // Without the quest: refused, and the item falls to the ground.
  Unit* first = OnCursor();
  ASSERT_EQ(Send(0x38, {9, smith->dwUnitId, first->dwUnitId}), 0);
  EXPECT_EQ(ServiceResults(), std::vector<u8>{7});
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), nullptr);
  // The refusal takes the sword off the cursor but does not destroy it, which is why its id can be
  // used again below.
  EXPECT_EQ(first->dwMode, ITEM_MODE_ON_GROUND);
  // Another item than the cursor's: nothing happens.
  QUESTRECORDSetQuestState(q, 3, 1);
  Unit* sword = OnCursor();
  // The quest is done now and the id names an existing sword on the ground, so the only thing left
  // to stop the request is that this sword is not the one on the cursor.
  ASSERT_EQ(Send(0x38, {9, smith->dwUnitId, first->dwUnitId}), 0);
  EXPECT_TRUE(ServiceResults().empty());
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), sword);
  // With it: a rare copy in the inventory in place of the cursor item.
  const u32 old = sword->dwUnitId;
  // The id was copied beforehand because success destroys the sword, after which its pointer must
  // not be read.
  ASSERT_EQ(Send(0x38, {9, smith->dwUnitId, old}), 0);
  EXPECT_EQ(ServiceResults(), std::vector<u8>{6});
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, old), nullptr);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), nullptr);
  // The first sword lies on the ground, outside the inventory, so this search can find only the
  // new copy.
  Unit* rare = FindCode(m_player->pInventory, "swd");
  ASSERT_NE(rare, nullptr);
  EXPECT_EQ(ITEMSGetQuality(rare), 6);
  EXPECT_EQ(rare->dwMode, ITEM_MODE_STORED);
}

TEST_F(NpcServices, OpeningAStoreOrGambleScreenEndsTheTalksTransactionStage) {
  Unit* vendor = Npc(148);
  Unit* gambler = Npc(147);
  struct Case {
    Unit* npc;
    u32 action;
    bool opened;
  } cases[] = {{vendor, 1, true}, {gambler, 2, true}, {vendor, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.npc->dwClassId << " action " << c.action);
    Talk(c.npc);
    // The talk has to be active and not yet done before 0x38 is sent; otherwise the final check
    // could not show that opening the screen ended the stage.
    ASSERT_EQ(Send(0x2F, {1, c.npc->dwUnitId}), 0);
    ASSERT_TRUE(MonsterAIIsInteractionActive(c.npc, m_player));
    EXPECT_FALSE(MonsterAIIsInteractionDone(c.npc, m_player));
    ASSERT_EQ(Send(0x38, {c.action, c.npc->dwUnitId, 0}), 0);
    EXPECT_EQ(MonsterAIIsInteractionDone(c.npc, m_player), c.opened ? 1 : 0);
  }
}

TEST_F(NpcServices, TheActOneVendorResetsSkillsAndAttributesWhileItsQuestAllows) {
  const CharStatsRecord* row = DataTablesGetCharStatsRecord(static_cast<i32>(m_player->dwClassId));
  ASSERT_NE(row, nullptr);
  const i32 skill = SkillsGetClassSkillByIndex(static_cast<i32>(m_player->dwClassId), 0);
  ASSERT_GE(skill, 0);
  Unit* vendor = Npc(148);
  Talk(vendor);
  struct Case {
    u8 difficulty;
    bool prologue;  // quest 1, bit 0: the hardest difficulty's notice alone changes nothing
    bool granted;   // quest 41, bit 1
  } cases[] = {{0, false, false}, {2, true, false}, {0, false, true}, {2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "difficulty " << int{c.difficulty} << " prologue " << c.prologue
                                    << " granted " << c.granted);
    Change<u8>(&m_game->bDifficulty, c.difficulty);
    QuestRecord* q = UnitGetPlayerData(m_player)->pQuestData[c.difficulty];
    ASSERT_NE(q, nullptr);
    if (c.prologue) QUESTRECORDSetQuestState(q, 1, 0);
    if (c.granted) QUESTRECORDSetQuestState(q, 41, 1);
    // Strength alone stands above the class's base, by 7, so a reset must give back exactly 7
    // points in stat 4, which starts at 0.
    StatsSetUnitStat(m_player, STATS_STRENGTH, row->nStr + 7, 0);
    StatsSetUnitStat(m_player, STATS_DEXTERITY, row->nDex, 0);
    StatsSetUnitStat(m_player, STATS_ENERGY, row->nInt, 0);
    StatsSetUnitStat(m_player, STATS_VITALITY, row->nVit, 0);
    StatsSetUnitStat(m_player, 4, 0, 0);
    StatsSetUnitStat(m_player, 5, 1, 0);
    // The level is set to 3, not raised by 3: the second case starts with the 3 left by the first
    // and still expects 3.
    SkillsAddSkillToUnit(m_player, skill, 3, 1);
    m_player->wPendingEvent = 0;
    // Summed before the request, since a reset clears the levels. If the given skill were the only
    // one, the sum would be 3 and stat 5 would go from 1 to 4.
    i32 levels = 0;  // of every class skill, the one given among them
    for (i32 i = 0, n = SkillsGetCountByClass(static_cast<i32>(m_player->dwClassId)); i < n; ++i)
      levels += SkillsGetOwnBaseLevel(m_player, SkillsGetClassSkillByIndex(static_cast<i32>(m_player->dwClassId), i));
    ASSERT_EQ(Send(0x38, {0, vendor->dwUnitId, 0}), 0);
    EXPECT_EQ(Stat(m_player, STATS_STRENGTH), c.granted ? row->nStr : row->nStr + 7);
    EXPECT_EQ(Stat(m_player, 4), c.granted ? 7 : 0);
    EXPECT_EQ(SkillsGetOwnBaseLevel(m_player, skill), c.granted ? 0 : 3);
    EXPECT_EQ(Stat(m_player, 5), c.granted ? 1 + levels : 1);
    EXPECT_EQ(m_player->wPendingEvent, c.granted ? 2 : 0);
    // Cases of the same difficulty share a record, so the bits are cleared after each one. A
    // granted bit left behind would turn a later refusal in that difficulty into a reset.
    QUESTRECORDClearQuestState(q, 1, 0);
    QUESTRECORDClearQuestState(q, 41, 1);
  }
}

TEST_F(NpcServices, AnActTravelOpensTheWaypointOfTheLevelReached) {
  constexpr i32 kDestination = 75;  // where class 210 takes a player whose act is done
  u16 field = 0;
  ASSERT_TRUE(WaypointGetIndexFromLevel(kDestination, &field)) << "the kit gives the level a waypoint";
  ASSERT_NE(field, 0);
  WaypointRecord* waypoints = UnitGetPlayerData(m_player)->pWaypointData[0];
  QuestRecord* q = UnitGetPlayerData(m_player)->pQuestData[0];
  Unit* guide = Npc(210);
  Talk(guide);
  // Without the quest, and with an action other than 0: no travel, no waypoint.
  ASSERT_EQ(Send(0x38, {0, guide->dwUnitId, 0}), 0);
  QUESTRECORDSetQuestState(q, 14, 0);
  ASSERT_EQ(Send(0x38, {5, guide->dwUnitId, 0}), 0);
  // One check covers both refusals above: action 0 without the quest state, and action 5 with it.
  // The next request combines action 0 with the state, and only then does the waypoint open.
  EXPECT_FALSE(WaypointIsActivated(waypoints, field));
  ASSERT_EQ(Send(0x38, {0, guide->dwUnitId, 0}), 0);
  EXPECT_TRUE(WaypointIsActivated(waypoints, field));
}

}  // namespace
