// What a quality gives an item: magic affixes and their seed gate, rare
// items' affixes of distinct groups, superior and low-quality rows, class
// skills and the percent floor.
#include <set>

#include "ItemKit.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/QualityItems.h"
#include "VqCommon/ITEMS/ItemMods.h"
#include "VqGame/ITEMS/ItemGen.h"

namespace srvtest {
namespace {

// Creates items with chosen qualities and seeds, or calls the affix picker directly, and checks
// what was put on them. Affixes are drawn at random, so the tests walk through ranges of seeds and
// assert what must hold for every result. Counters beside those loops make a test fail if the case
// it is about never came up. The seeds are fixed, so a failure repeats with the same s.
class ItemGen : public ItemKit {
 protected:
  void SetUp() override {
    ItemKit::SetUp();
    UseGame({});
  }
};

// Fractions are cut towards zero and the floor is applied afterwards: 10 at 75 percent is 7.5, so
// 7; 1 gives 0 and is raised to 1; -9 gives -6.75, so -6, which a floor of -100 leaves alone.
TEST_F(ItemGen, PercentAtLeast) {
  struct Case {
    i32 value, percent, floor, want;
  } cases[] = {{10, 75, 1, 7}, {1, 75, 1, 1}, {2, 75, 2, 2}, {-9, 75, -100, -6}, {400, 33, 1, 132}};
  for (const Case& c : cases) EXPECT_EQ(ItemGenPercentAtLeast(c.value, c.percent, c.floor), c.want);
}

TEST_F(ItemGen, AnAffixWithoutForceIsGatedByTheSeed) {
  Unit* sword = Make("swd", 2, 30, 1, 2);
  ASSERT_NE(sword, nullptr);
  i32 even = 0, odd = 0;
  for (u32 s = 0; s < 200; ++s) {
    SeedInit(ITEMSDataGetHRand(sword), s);
    // Steps a copy, so the item's own seed stays where the picker will start. The low bit after
    // that step foretells the gate: even means no affix.
    SeedRecord next = *ITEMSDataGetHRand(sword);
    SeedStep(&next);
    const i32 id = ItemGenPickMagicAffix(sword, 1, 0, 0, 1, 0, 0);
    if ((SeedGetLow(&next) & 1) == 0) {
      EXPECT_EQ(id, 0) << s;
      ++even;
    } else {
      // An odd draw only opens the gate; the id is not checked, since the weighted draw may still
      // give none.
      ++odd;
    }
  }
  EXPECT_GT(even, 0);
  EXPECT_GT(odd, 0);
  // Forced, a sword gets a prefix that fits it, or none when the weighted
  // draw lands on the total.
  i32 none = 0;
  for (u32 s = 0; s < 300; ++s) {
    SeedInit(ITEMSDataGetHRand(sword), s);
    const i32 id = ItemGenPickMagicAffix(sword, 1, 1, 0, 1, 0, 0);
    if (!id) ++none;
    else EXPECT_TRUE(ITEMMODSAffixFitsItem(sword, DataTablesGetMagicAffixRecord(id)));
  }
  EXPECT_GT(none, 0);
  // The gate would stop about half of the 300 seeds, so staying under 150 shows that force
  // bypasses it.
  EXPECT_LT(none, 150);
}

TEST_F(ItemGen, RareItemsHoldAffixesOfDistinctGroups) {
  i32 rares = 0;
  for (u32 s = 0; s < 200; ++s) {
    Unit* item = Make("swd", ITEM_QUALITY_RARE, 40, s, s + 1000);
    ASSERT_NE(item, nullptr);
    // Creation may settle on another quality than the one asked for; the final count ensures that
    // some rares were examined.
    if (ITEMSGetQuality(item) != ITEM_QUALITY_RARE) continue;
    ++rares;
    // These two are kept apart from the three prefix and suffix pairs read below.
    EXPECT_NE(ITEMSGetRarePrefix(item), 0);
    EXPECT_NE(ITEMSGetRareSuffix(item), 0);
    std::set<i32> groups;
    i32 affixes = 0;
    for (i32 k = 0; k < 3; ++k)
      for (const i32 id : {ITEMSGetPrefix(item, k), ITEMSGetSuffix(item, k)}) {
        if (!id) continue;
        ++affixes;
        const i32 group = DataTablesGetMagicAffixRecord(id)->nGroup;
        // The insert reports false when the group is already in the set.
        EXPECT_TRUE(groups.insert(group).second) << "group " << group << " twice";
      }
    EXPECT_GE(affixes, 1);
    EXPECT_FALSE(ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED));
    SUnitRemove(m_game, item);
  }
  EXPECT_GT(rares, 0);
}

TEST_F(ItemGen, SuperiorAndLowQualityRows) {
  Unit* high = Make("swd", ITEM_QUALITY_HIGH, 10, 4, 5);
  ASSERT_NE(high, nullptr);
  ASSERT_EQ(ITEMSGetQuality(high), ITEM_QUALITY_HIGH);
  // For a superior item the file index is the row of its quality record.
  const QualityItemsRecord* q = DataTablesGetQualityItemsRecord(ITEMSGetFileIndex(high));
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(ITEMMODSHiQualityFitsItem(high, q));
  Unit* low = Make("swd", ITEM_QUALITY_LOW, 10, 4, 5);
  Unit* normal = Make("swd", ITEM_QUALITY_NORMAL, 10, 4, 5);
  ASSERT_NE(low, nullptr);
  ASSERT_NE(normal, nullptr);
  EXPECT_EQ(ITEMSGetQuality(low), ITEM_QUALITY_LOW);
  // Both swords share seeds 4 and 5, so the normal one supplies the base value. The floors differ:
  // a maximum of 2 would fall to 1 and is raised to 2, while a minimum may stay at 1.
  EXPECT_EQ(Stat(low, STATS_MAXDAMAGE), ItemGenPercentAtLeast(Stat(normal, STATS_MAXDAMAGE), 75, 2));
  EXPECT_EQ(Stat(low, STATS_MINDAMAGE), ItemGenPercentAtLeast(Stat(normal, STATS_MINDAMAGE), 75, 1));
}

TEST_F(ItemGen, ClassicStaffModsNeverGiveSkill73) {
  for (u32 s = 0; s < 300; ++s) {
    ItemCreateParams p = Params("ob1", ITEM_QUALITY_NORMAL, 30);
    // Params filled in the game's own format, so this must come after it and before the creation.
    p.wItemFormat = 0;
    p.nUnitSeed = s;
    p.nItemSeed = s * 31 + 7;
    Unit* orb = ItemsCreateItem(m_game, &p, 1);
    ASSERT_NE(orb, nullptr);
    StatEntry entries[16];
    const i32 n = StatsGetUnitStatEntries(orb, STATS_ITEM_SINGLESKILL, entries, 16);
    // The layer of a single-skill entry holds the skill's id; an orb without such entries passes.
    for (i32 i = 0; i < n; ++i) EXPECT_NE(entries[i].wLayer, 73);
    SUnitRemove(m_game, orb);
  }
}

}  // namespace
}  // namespace srvtest
