// A vendor store's rules: the item level the NPC's act allows, the quality
// roll's thresholds, which goods stay in the store, and which store items a
// player may be shown in the store and while gambling.
#include <gtest/gtest.h>

#include "ItemKit.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqGame/PLAYER/PlrNpc.h"
#include "VqGame/UNIT/SUnitProxy.h"

namespace {

using srvtest::ItemKit;

class NpcDealings : public ItemKit {
 protected:
  Unit* Npc(i32 cls) { return New(UNIT_MONSTER, cls, SUNIT_CREATE_PLACE, 1, 0, false); }
};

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
  m_game->bDifficulty = 0;
}

TEST_F(NpcDealings, TheQualityRollsThresholdsFollowTheItemLevel) {
  // A seed whose next step leaves the low word at r modulo 100.
  auto seedFor = [](u32 r) {
    for (u32 v = 1;; ++v) {
      SeedRecord s;
      SeedInit(&s, v);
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
  ITEMSDataSetFlags(known, ITEMFLAG_IDENTIFIED, 1);
  ITEMSDataSetFlags(unknown, ITEMFLAG_IDENTIFIED, 0);
  // No node yet, or a store node: identified goods only.
  EXPECT_TRUE(NpcCanSeeStoreItem(m_game, p, gambler, known, 0));
  EXPECT_FALSE(NpcCanSeeStoreItem(m_game, p, gambler, unknown, 0));
  NpcPlayerStore* node = NpcProxyGetPlayerNode(m_game, e, p, 1);
  EXPECT_FALSE(NpcCanSeeStoreItem(m_game, p, gambler, unknown, 0));
  // Gambling: a withdrawn item always, others only from the own stock.
  node->bGambling = 1;
  node->pStore = INVENTORYAlloc(m_game->pMemPool, nullptr);
  EXPECT_TRUE(NpcCanSeeStoreItem(m_game, p, gambler, unknown, 1));
  EXPECT_FALSE(NpcCanSeeStoreItem(m_game, p, gambler, known, 0));
}

}  // namespace
