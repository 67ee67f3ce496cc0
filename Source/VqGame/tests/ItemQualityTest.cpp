// An item's quality: the drop roll against the ratio table, magic find and
// the class modifiers, the game's memory of its uniques, and the fall-backs.
#include <set>

#include "ItemKit.h"
#include "VqCommon/DATATBLS/QualityItems.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqGame/ITEMS/ItemQuality.h"

namespace srvtest {
namespace {

class ItemQuality : public ItemKit {
 protected:
  void SetUp() override {
    ItemKit::SetUp();
    UseGame({});
    m_player = SeededPlayer();
    ASSERT_NE(m_player, nullptr);
  }
  // The qualities the drop roll gives over n rolls of the player's seed.
  std::set<i32> Rolls(const char* code, i32 level, i32 n, const u16* mods = nullptr) {
    std::set<i32> seen;
    for (i32 i = 0; i < n; ++i) seen.insert(ItemsRollDropQuality(Row(code), level, m_game, m_player, m_player, mods));
    return seen;
  }
  // Every ratio row's column set to the value.
  void AllRatios(i32 ItemRatioRecord::*field, i32 value) {
    QualityDataTblDesc<ItemRatioRecord>* d = DataTablesGetItemRatioTblDesc();
    for (i32 i = 0; i < d->nSize; ++i) Change(&(d->ptItemMods[i].*field), value);
  }
  Unit* m_player = nullptr;
};

TEST_F(ItemQuality, DiminishingMagicFind) {
  struct Case {
    i32 x, k, want;
  } cases[] = {{110, 250, 110}, {400, 250, 236}, {400, 500, 287}, {400, 600, 300}, {111, 250, 110}};
  for (const Case& c : cases) EXPECT_EQ(ItemsDiminish(c.x, c.k), c.want) << c.x << " " << c.k;
  StatsSetUnitStat(m_player, 80, 300, 0);
  EXPECT_EQ(ItemsGetMagicFind(m_player), 300);
}

TEST_F(ItemQuality, TheRatioRowDecidesTheDropRoll) {
  // "Unique" 400 with divisor 1 at a level difference of 400: always unique.
  AllRatios(&ItemRatioRecord::nUnique, 400);
  AllRatios(&ItemRatioRecord::nUniqueDivisor, 1);
  AllRatios(&ItemRatioRecord::nUniqueMin, 0);
  const i32 base = DataTablesGetItemsRecord(Row("swd"))->nLevel;
  EXPECT_EQ(Rolls("swd", base + 400, 200), std::set<i32>{ITEM_QUALITY_UNIQUE});
  // A unique modifier of 1024 makes every roll reaching the step unique.
  u16 mods[ITEM_DROP_MODIFIERS] = {0, 0, 0, 1024, 0, 0};
  EXPECT_EQ(Rolls("swd", base, 200, mods), std::set<i32>{ITEM_QUALITY_UNIQUE});
  // Magic find of -100 or less: only superior, normal or low.
  StatsSetUnitStat(m_player, 80, -100, 0);
  for (const i32 q : Rolls("swd", base + 10, 2000)) EXPECT_LE(q, ITEM_QUALITY_HIGH);
}

TEST_F(ItemQuality, ADivisorOfZeroCountsAsOne) {
  for (auto field : {&ItemRatioRecord::nUniqueDivisor, &ItemRatioRecord::nRareDivisor, &ItemRatioRecord::nSetDivisor,
                     &ItemRatioRecord::nMagicDivisor, &ItemRatioRecord::nHiQualityDivisor,
                     &ItemRatioRecord::nNormalDivisor})
    AllRatios(field, 0);
  for (const i32 q : Rolls("swd", 40, 500)) {
    EXPECT_GE(q, ITEM_QUALITY_LOW);
    EXPECT_LE(q, ITEM_QUALITY_UNIQUE);
  }
  Unit* item = Make("swd", 0, 40, 1, 2);
  ASSERT_NE(item, nullptr);
}

TEST_F(ItemQuality, AUniqueRowDropsOncePerGameUnlessItHasNoLimit) {
  Unit* first = Make("swd", ITEM_QUALITY_UNIQUE, 30, 1, 2);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(ITEMSGetQuality(first), ITEM_QUALITY_UNIQUE);
  EXPECT_TRUE(ItemsIsUniqueDropped(m_game, ITEMSGetFileIndex(first)));
  // The row is marked: the next one falls back to rare.
  Unit* second = Make("swd", ITEM_QUALITY_UNIQUE, 30, 3, 4);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ITEMSGetQuality(second), ITEM_QUALITY_RARE);
  // "nolimit" (the ring's unique, also "carry1"): any number in one game.
  const UniqueItemsRecord* u = nullptr;
  for (i32 i = 0; i < sgptDataTables->nNumUniqueItems; ++i)
    if (sgptDataTables->ptUniqueItems[i].dwCode == ItemCode("rin ")) u = &sgptDataTables->ptUniqueItems[i];
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(u->dwFlags & UNIQUE_NOLIMIT);
  EXPECT_TRUE(u->dwFlags & UNIQUE_CARRY1);
  for (u32 s = 0; s < 3; ++s) {
    Unit* ring = Make("rin", ITEM_QUALITY_UNIQUE, 40, s, s + 1);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ITEMSGetQuality(ring), ITEM_QUALITY_UNIQUE) << s;
    EXPECT_EQ(ITEMSGetFileIndex(ring), u->wRow);
  }
  EXPECT_FALSE(ItemsIsUniqueDropped(m_game, u->wRow));
}

TEST_F(ItemQuality, FallBacksKeepTheirDurabilityRule) {
  ItemsRecord* row = DataTablesGetItemsRecord(Row("spr"));
  Change<u8>(&row->nDurability, 40);
  // No set item is made of this row: the set falls back to magic with its
  // durability doubled.
  Unit* magic = Make("spr", ITEM_QUALITY_MAGIC, 20, 7, 8);
  Unit* fromSet = Make("spr", ITEM_QUALITY_SET, 20, 7, 8);
  ASSERT_NE(magic, nullptr);
  ASSERT_NE(fromSet, nullptr);
  ASSERT_LE(ITEMSGetQuality(fromSet), ITEM_QUALITY_MAGIC);
  EXPECT_EQ(StatsGetUnitBaseStat(fromSet, STATS_MAXDURABILITY, 0),
            std::min(255, 2 * StatsGetUnitBaseStat(magic, STATS_MAXDURABILITY, 0)));
  if (ITEMSGetQuality(fromSet) == ITEM_QUALITY_MAGIC) {
    EXPECT_EQ(ITEMSGetPrefix(fromSet, 0), ITEMSGetPrefix(magic, 0));
    EXPECT_EQ(ITEMSGetSuffix(fromSet, 0), ITEMSGetSuffix(magic, 0));
  }
  // Magic and better start unidentified.
  EXPECT_FALSE(ITEMSDataTestFlags(magic, ITEMFLAG_IDENTIFIED));
}

}  // namespace
}  // namespace srvtest
