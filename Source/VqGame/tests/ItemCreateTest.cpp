// Making items: the same seeds give the same item, the base properties of
// each kind, the random row by level, and re-making an item from its record.
#include <cstdint>
#include <set>
#include <string>

#include "ItemKit.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/UNITS/Units.h"

namespace srvtest {
namespace {

using vqsrv::ItemLineBody;

class ItemCreate : public ItemKit {};

TEST_F(ItemCreate, TheSameSeedsAndParametersGiveTheSameItem) {
  UseGame({});
  for (const i32 quality : {0, 2, 3, 4, 6, 7}) {
    SCOPED_TRACE(quality);
    Unit* a = Make("swd", quality, 30, 5, 6);
    Unit* b = Make("swd", quality, 30, 5, 6);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->dwUnitId, b->dwUnitId);
    // A second unique of one row is refused in a game: it falls back alike.
    if (quality != 7) EXPECT_EQ(ItemLineBody(a), ItemLineBody(b));
    // Re-made from what the item holds, it is the same item.
    ItemCreateParams again{};
    ItemsFillCreateParamsFromItem(m_game, &again, a);
    again.bRestore = 1;
    Unit* c = ItemsCreateItem(m_game, &again, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ItemLineBody(c), ItemLineBody(a));
  }
}

TEST_F(ItemCreate, GoldAndStacksTakeTheirAmount) {
  std::set<i32> seen;
  for (u32 s = 0; s < 400; ++s) {
    Unit* gold = Make("gld", 0, 10, s, s * 7 + 1);
    ASSERT_NE(gold, nullptr);
    const i32 amount = Stat(gold, STATS_GOLD);
    EXPECT_GE(amount, 10);
    EXPECT_LE(amount, 59);
    seen.insert(amount);
    SUnitRemove(m_game, gold);
  }
  EXPECT_TRUE(seen.count(10) && seen.count(59)) << "the whole range is reached";
  ItemCreateParams p = Params("gld", 0, 10);
  p.nQuantity = 250;
  Unit* wanted = ItemsCreateItem(m_game, &p, 0);
  ASSERT_NE(wanted, nullptr);
  EXPECT_EQ(Stat(wanted, STATS_GOLD), 250);
  // A throwable stack: its quantity within the row's stack sizes.
  Unit* axes = Make("tax", 2, 10, 3, 4);
  ASSERT_NE(axes, nullptr);
  const ItemsRecord* row = DataTablesGetItemsRecord(Row("tax"));
  EXPECT_GE(Stat(axes, STATS_QUANTITY), row->nMinstack);
  EXPECT_LE(Stat(axes, STATS_QUANTITY), row->nMaxstack);
}

// A dropper's level comes from a stat or a row and may be anything: gold is
// rolled over five times it without wrapping and is at least the level, and
// a magic item's affixes are those of the highest affix level, 99.
TEST_F(ItemCreate, AHugeLevelMakesWholeGoldAndTopLevelAffixes) {
  for (const i32 level : {429496729, 1307217605, INT32_MAX}) {
    SCOPED_TRACE(level);
    for (u32 s = 0; s < 20; ++s) {
      ItemCreateParams p = Params("gld", 0, level);
      p.nUnitSeed = s;
      p.nItemSeed = s * 7 + 1;
      Unit* gold = ItemsCreateItem(m_game, &p, 0);
      ASSERT_NE(gold, nullptr);
      EXPECT_GE(Stat(gold, STATS_GOLD), level);
      SUnitRemove(m_game, gold);
      Unit* sword = Make("swd", ITEM_QUALITY_MAGIC, level, s, s * 7 + 1);
      Unit* top = Make("swd", ITEM_QUALITY_MAGIC, 99, s, s * 7 + 1);
      ASSERT_NE(sword, nullptr);
      ASSERT_NE(top, nullptr);
      EXPECT_EQ(ItemLineBody(sword), ItemLineBody(top));
      EXPECT_EQ(ITEMSDataGetLevelId(sword), level);
      SUnitRemove(m_game, sword);
      SUnitRemove(m_game, top);
    }
  }
}

// Both name a quiver type: the arrows the bow they feed, the long bow the
// arrows it needs. Only the arrows are a stack; the bow keeps its damage.
TEST_F(ItemCreate, AQuiverIsAStackAndABowThatNeedsOneIsAWeapon) {
  UseGame({});
  struct Case {
    const char* code;
    bool stack;
  };
  for (const Case c : {Case{"aqv", true}, Case{"lbw", false}}) {
    SCOPED_TRACE(c.code);
    const ItemsRecord* row = DataTablesGetItemsRecord(Row(c.code));
    ASSERT_NE(row, nullptr);
    for (u32 s = 0; s < 20; ++s) {
      // Never ethereal: an ethereal bow's damage is raised by half.
      ItemCreateParams p = Params(c.code, 2, 10);
      p.nUnitSeed = s;
      p.nItemSeed = s * 5 + 2;
      p.dwCreateFlags |= ITEM_CREATE_NEVER_ETHEREAL;
      Unit* it = ItemsCreateItem(m_game, &p, 1);
      ASSERT_NE(it, nullptr);
      ASSERT_GT(ITEMSGetQuiver(it), 0);
      if (c.stack) {
        EXPECT_GE(Stat(it, STATS_QUANTITY), row->nMinstack);
        EXPECT_LE(Stat(it, STATS_QUANTITY), row->nMaxstack);
      } else {
        EXPECT_EQ(Stat(it, STATS_QUANTITY), 0);
        EXPECT_EQ(Stat(it, STATS_THROW_MINDAMAGE), row->nMinmisdam);
        EXPECT_EQ(Stat(it, STATS_THROW_MAXDAMAGE), row->nMaxmisdam);
      }
      SUnitRemove(m_game, it);
    }
  }
}

TEST_F(ItemCreate, ArmourDurabilityIsHalfToAllOfItsRow) {
  ItemsRecord* row = DataTablesGetItemsRecord(Row("bdy"));
  Change<u8>(&row->nDurability, 20);
  std::set<i32> seen;
  for (u32 s = 0; s < 300; ++s) {
    Unit* a = Make("bdy", 2, 5, s, s + 11);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(StatsGetUnitBaseStat(a, STATS_MAXDURABILITY, 0), 20);
    const i32 d = Stat(a, STATS_DURABILITY);
    EXPECT_GE(d, 10);
    EXPECT_LE(d, 19);
    seen.insert(d);
    const i32 ac = Stat(a, STATS_ARMORCLASS);
    EXPECT_GE(ac, row->nMinac);
    EXPECT_LE(ac, row->nMaxac);
    SUnitRemove(m_game, a);
  }
  EXPECT_EQ(seen.size(), 10u);
}

TEST_F(ItemCreate, ExpansionRowsAndEarsWithoutAPlayerAreRefused) {
  const i32 before = ItemCount();
  EXPECT_EQ(Make("ax2", 2, 30, 1, 2), nullptr) << "a classic game";
  EXPECT_EQ(Make("ear", 2, 1, 1, 2), nullptr) << "an ear needs its player";
  EXPECT_EQ(ItemCount(), before) << "nothing is left behind";
  UseGame({});
  EXPECT_NE(Make("ax2", 2, 30, 1, 2), nullptr);
  Unit* player = New(UNIT_PLAYER, 3, SUNIT_CREATE_PLACE, 1, 0, true);
  ASSERT_NE(player, nullptr);
  std::snprintf(UnitGetPlayerData(player)->szName, PLAYER_NAME_SIZE, "Orla");
  StatsSetUnitStat(player, STATS_LEVEL, 17, 0);
  ItemCreateParams p = Params("ear", 2, 1);
  p.hSource = player;
  Unit* ear = ItemsCreateItem(m_game, &p, 0);
  ASSERT_NE(ear, nullptr);
  EXPECT_STREQ(ITEMSDataGetPlayerName(ear), "Orla");
  EXPECT_EQ(ITEMSDataGetNameLevel(ear), 17);
}

TEST_F(ItemCreate, TheRandomRowByLevel) {
  const i32 gold = Row("gld");
  i32 golds = 0;
  for (u32 s = 0; s < 10000; ++s) {
    SeedRecord seed;
    SeedInit(&seed, s * 2654435761u + 1);
    const i32 low = ItemsPickRandomClass(1, &seed, m_game, 1);
    golds += low == gold;
    SeedInit(&seed, s + 77);
    EXPECT_NE(ItemsPickRandomClass(65, &seed, m_game, 1), gold);
  }
  // Level 1 gives gold 64 times in 100.
  EXPECT_GE(golds, 6200);
  EXPECT_LE(golds, 6600);
  // Above 65 the pick counts 65 (it used to halt).
  SeedRecord seed;
  SeedInit(&seed, 5);
  EXPECT_NE(ItemsPickRandomClass(90, &seed, m_game, 1), gold);
}

TEST_F(ItemCreate, ARecordMakesTheItemOrNothing) {
  UseGame({});
  Unit* item = Make("hlm", 4, 20, 9, 10);
  ASSERT_NE(item, nullptr);
  u8 bytes[1024];
  const i32 n = ITEMSWriteToSave(item, bytes, sizeof(bytes), 1, 1, 0);
  ASSERT_GT(n, 0);
  i32 used = 0;
  Unit* again = ItemsCreateFromSave(m_game, nullptr, bytes, n, 1, &used);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(used, n);
  EXPECT_EQ(ItemLineBody(again), ItemLineBody(item));
  EXPECT_TRUE(ITEMSDataTestFlags(again, ITEMFLAG_NEVER_STORED));
  EXPECT_FALSE(ITEMSDataTestFlags(again, ITEMFLAG_NEW));

  // Cut records, a mode 5 record and a class past the items give nothing,
  // and leave nothing behind.
  const i32 before = ItemCount();
  for (i32 cut = 0; cut < n; cut += 3) EXPECT_EQ(ItemsCreateFromSave(m_game, nullptr, bytes, cut, 1, nullptr), nullptr);
  ItemStreamSummary s{};
  ASSERT_EQ(ITEMSReadSummary(bytes, n, 1, &s, ITEM_RECORD_VERSION), 1);
  item->dwMode = ITEM_MODE_DROPPING;
  const i32 m = ITEMSWriteToSave(item, bytes, sizeof(bytes), 1, 1, 0);
  EXPECT_EQ(ItemsCreateFromSave(m_game, nullptr, bytes, m, 1, nullptr), nullptr);
  EXPECT_EQ(ItemCount(), before);
}

}  // namespace
}  // namespace srvtest
