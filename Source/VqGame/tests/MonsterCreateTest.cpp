// Monster creation: the player-count bonuses, the rolled life and its cap,
// appearance and statistics that repeat from the game's seed, properties by
// chance, the attack statistics of the classic difficulties, class changes
// and the release of a monster's data and events.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "UnitKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/MonTypes.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/MONSTER/Monster.h"
#include "TableKeep.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Life and maximum life are kept in 256ths of a point, so the tests shift them right by 8 to
// compare them with the whole points of the tables.
constexpr i32 kStatLife = 6;
constexpr i32 kStatMaxLife = 7;
constexpr i32 kStatLevel = 12;
constexpr i32 kStatExperience = 13;
constexpr i32 kStatToHit = 19;
constexpr i32 kStatPlayers = 100;

// Life gains 50 percent for each player after the first, up to 350 at eight. The ninth adds
// nothing, and from the tenth each adds 50 again, but only 10 to experience: twelve players give
// 350 + 3 * 50 = 500 life and 350 + 3 * 10 = 380 experience. Damage follows the same steps by 8.
TEST(MonsterStats, ThePlayerCountGivesTheTablesBonuses) {
  struct Case {
    i32 players, life, exp, damage;
  } cases[] = {{0, 0, 0, 0},       {1, 0, 0, 0},       {2, 50, 50, 8},     {3, 100, 100, 16},
               {8, 350, 350, 56},  {9, 350, 350, 56},  {10, 400, 360, 64}, {12, 500, 380, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players);
    // Starting at -1 shows that the function writes both outputs even when the bonus is 0.
    i32 life = -1, exp = -1;
    MonsterBonusForPlayers(c.players, &life, &exp);
    EXPECT_EQ(life, c.life);
    EXPECT_EQ(exp, c.exp);
    EXPECT_EQ(MonsterDamageBonusForPlayers(c.players), c.damage);
  }
}

class MonsterCreate : public srvtest::UnitKit {
 protected:
  // A class of the kit with statistics, life and a second-table row.
  static i32 KitClass() {
    // Takes the first match, so the tests of a run agree on the class as long as the tables stay
    // the same. Without a match the result is -1, which is no valid row.
    for (i32 c = 0; c < sgtDataTables.nNumMonStats; ++c) {
      const MonStatsRecord* row = DataTablesGetMonStatsRecord(c);
      if (row && (row->dwFlags & (1u << MONSTATS_FLAG_ENABLED)) && row->nAlign == 0 && row->nMaxHP[0] > 0 &&
          DataTablesGetMonStats2Record(c))
        return c;
    }
    return -1;
  }
  Unit* Spawn(i32 cls, u32 mode = 1) { return New(UNIT_MONSTER, cls, SUNIT_CREATE_PLACE, mode, 0, true); }
  // The monster's own values, before its properties' lists.
  static i32 Stat(Unit* u, i32 stat) { return StatsGetUnitBaseStat(u, stat, 0); }
  // Puts the rolled values into one string, so that two monsters compare in a single check and a
  // mismatch shows which value differs.
  std::string Describe(Unit* m) {
    auto* d = static_cast<MonsterData*>(m->uTypeData);
    std::string s = "life " + std::to_string(Stat(m, kStatLife)) + " max " + std::to_string(Stat(m, kStatMaxLife)) +
                    " level " + std::to_string(Stat(m, kStatLevel)) + " exp " +
                    std::to_string(Stat(m, kStatExperience)) + " comp";
    for (u8 c : d->anComponents) s += " " + std::to_string(c);
    return s;
  }
};

TEST_F(MonsterCreate, ANewMonsterHasItsDataAndStatisticsFromItsRow) {
  const i32 cls = KitClass();
  ASSERT_GE(cls, 0);
  Unit* m = Spawn(cls);
  ASSERT_NE(m, nullptr);
  auto* d = static_cast<MonsterData*>(m->uTypeData);
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(cls);
  EXPECT_EQ(d->pMonStatsTxt, row);
  EXPECT_NE(d->pAiControl, nullptr);
  EXPECT_NE(MonsterGetModeRecord(m), nullptr);
  EXPECT_EQ(MonsterGetLastMode(m), 1);
  EXPECT_EQ(MonsterGetLevelId(m), DungeonGetLevelId(UnitGetRoom(m)));
  EXPECT_EQ(d->wUniqueIndex, MONSTER_NO_UNIQUE);
  EXPECT_TRUE(m->dwFlags & 0x2);
  EXPECT_TRUE(m->dwFlags & 0x8);
  EXPECT_EQ(m->dwMode, 1u);
  // The life lies in the row's level-scaled range, life equal to maximum.
  MonsterLevelStats s{};
  // The range is worked out again from the level the monster really got. Life is rolled within it,
  // so only the bounds can be checked, in whole points after the shift by 8.
  ASSERT_EQ(DataTablesCalcMonsterLevelStats(cls, 0, 0, Stat(m, kStatLevel), MONLVL_LIFE, &s), 1);
  const i32 life = Stat(m, kStatMaxLife) >> 8;
  EXPECT_GE(life, s.nMinHP);
  EXPECT_LE(life, s.nMaxHP);
  EXPECT_EQ(Stat(m, kStatLife), Stat(m, kStatMaxLife));
  EXPECT_EQ(Stat(m, kStatLevel), row->nLevel[0]);
  EXPECT_EQ(Stat(m, kStatPlayers), 1);
  EXPECT_EQ(Stat(m, STATS_LIFE_PERCENT_SENT), 128);
  // Index 0 is the difficulty the kit's game runs at here, as with the level above.
  EXPECT_EQ(Stat(m, 36), row->nResDm[0]);
  EXPECT_EQ(Stat(m, 45), row->nResPo[0]);
  // Every component lies below its variant count.
  const MonStats2Record* row2 = DataTablesGetMonStats2Record(cls);
  for (i32 c = 0; c < NUM_COMPONENTS; ++c)
    EXPECT_TRUE(d->anComponents[c] == 0 || d->anComponents[c] < row2->anVariantCount[c]) << c;
}

TEST_F(MonsterCreate, TheSameSeedMakesTheSameMonster) {
  const i32 cls = KitClass();
  std::vector<std::string> runs;
  for (int run = 0; run < 2; ++run) {
    // The fixture is torn down and built again inside the test to start the game from its first
    // seed. The framework's own SetUp came before the loop and its TearDown follows, so the calls
    // stay paired.
    TearDown();
    SetUp();
    // Both runs must place their monsters on the same squares, or the comparison would not start
    // from equal conditions.
    m_square = 0;
    Unit* m = Spawn(cls);
    ASSERT_NE(m, nullptr);
    // The second monster is compared too, since its rolls depend on how far the first one moved
    // the seed.
    runs.push_back(Describe(m) + " | " + Describe(Spawn(cls)));
  }
  EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(MonsterCreate, MorePlayersGiveMoreLifeAndExperience) {
  const i32 cls = KitClass();
  MonStatsRecord* row = DataTablesGetMonStatsRecord(cls);
  srvtest::Keep<u32> flags(&row->dwFlags);
  // A plain array member cannot be copied by assignment, so it is viewed as a std::array. That way
  // one Keep holds the values of all three difficulties.
  srvtest::Keep<std::array<i16, 3>> minHp(reinterpret_cast<std::array<i16, 3>*>(row->nMinHP));
  srvtest::Keep<std::array<i16, 3>> maxHp(reinterpret_cast<std::array<i16, 3>*>(row->nMaxHP));
  srvtest::Keep<std::array<i16, 3>> exp(reinterpret_cast<std::array<i16, 3>*>(row->nExp));
  row->dwFlags |= 1u << MONSTATS_FLAG_NORATIO;  // the row's values as they stand
  // Equal minimum and maximum take the roll out of the life, so the cases can ask for exact
  // figures.
  row->nMinHP[0] = row->nMaxHP[0] = 1000;
  row->nExp[0] = 1000;
  struct Case {
    i32 players, life, exp;
  } cases[] = {{1, 1000, 1000}, {3, 2000, 2000}, {8, 4500, 4500}};
  m_game->bGameType = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players);
    // The count must be set before the spawn, because the bonus goes into the statistics at
    // creation. Three players add 100 percent, 1000 to 2000; eight add 350 percent, 1000 to 4500.
    PlayerSetPlayerCount(c.players);
    Unit* m = Spawn(cls);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Stat(m, kStatMaxLife) >> 8, c.life);
    EXPECT_EQ(Stat(m, kStatExperience), c.exp);
    EXPECT_EQ(Stat(m, kStatPlayers), c.players);
  }
  // The count is set without naming a game, so it would outlast this one and change the monsters
  // of later tests.
  PlayerSetPlayerCount(0);
}

TEST_F(MonsterCreate, LifeStopsAt0x7FFFFF) {
  const i32 cls = KitClass();
  MonStatsRecord* row = DataTablesGetMonStatsRecord(cls);
  srvtest::Keep<u32> flags(&row->dwFlags);
  srvtest::Keep<std::array<i16, 3>> minHp(reinterpret_cast<std::array<i16, 3>*>(row->nMinHP));
  srvtest::Keep<std::array<i16, 3>> maxHp(reinterpret_cast<std::array<i16, 3>*>(row->nMaxHP));
  // With this flag cleared, the row's life is a percentage of the level table's life, which is
  // what takes the product over the cap.
  row->dwFlags &= ~(1u << MONSTATS_FLAG_NORATIO);
  row->nMinHP[0] = row->nMaxHP[0] = 30000;
  // The level may be higher than the table has rows, so it is held to the last row. This must be
  // the row the spawn reads, or the edit below would have no effect.
  MonLvlRecord* lvl = &sgtDataTables.ptMonLvl[std::min<i32>(row->nLevel[0], sgtDataTables.nNumMonLvl - 1)];
  srvtest::Keep<MonLvlRecord> keepLvl(lvl);
  lvl->nHP[0][0] = 30000;  // percent: 9,000,000 before the cap
  Unit* m = Spawn(cls);
  ASSERT_NE(m, nullptr);
  // The cap is 8,388,607 points, below the 9,000,000 computed. Shifted left by 8 it is 0x7FFFFF00,
  // which still fits a signed 32-bit value; one point more would turn it negative.
  EXPECT_EQ(Stat(m, kStatMaxLife), 0x7FFFFF << 8);
}

TEST_F(MonsterCreate, PropertiesApplyByTheirChance) {
  const i32 cls = KitClass();
  MonStatsRecord* row = DataTablesGetMonStatsRecord(cls);
  ASSERT_GT(sgtDataTables.nNumMonProp, 0);
  srvtest::Keep<u16> prop(&row->wMonProp);
  // Points the class at row 0 of the property table, the row that each case rewrites below.
  row->wMonProp = 0;
  MonPropRecord* p = &sgtDataTables.ptMonProp[0];
  srvtest::Keep<MonPropRecord> keep(p);
  // A property that raises a plain stat of its own: the first whose first
  // function sets a stat.
  i32 property = -1;
  for (i32 i = 0; i < sgtDataTables.nNumProperties && property < 0; ++i)
    if (sgtDataTables.ptProperties[i].nFunc[0] == 1 && sgtDataTables.ptProperties[i].nStat[0] >= 0) property = i;
  ASSERT_GE(property, 0);
  const i32 stat = sgtDataTables.ptProperties[property].nStat[0];
  struct Case {
    const char* what;
    i32 first;
    u8 chance;
    bool applies;
  } cases[] = {{"chance 0 always applies", property, 0, true},
               {"a negative first id applies nothing", -1, 0, false},
               {"an id outside the table is skipped", 0x7FFF, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *p = keep.saved;
    // Each case starts from the saved row with all slots of the first difficulty emptied, so a
    // value of 7 can come only from the one slot filled next.
    for (auto& slot : p->aSlots[0]) slot.nProp = -1;
    // Minimum and maximum are both 7, so the property's roll has one possible result.
    p->aSlots[0][0] = {c.first, 0, 7, 7};
    p->nChance[0][0] = c.chance;
    Unit* m = Spawn(cls);
    ASSERT_NE(m, nullptr);
    // Reads the list that holds the properties, not the unit's total, in which the class's own
    // statistics could hide the result. A missing list counts as not applied.
    StatList* list = StatsGetListWithFlag(m, 0x40);
    EXPECT_EQ(list != nullptr && StatsListGetStat(list, stat, 0) == 7, c.applies);
  }
}

TEST_F(MonsterCreate, TheClassicSecondDifficultyLowersToHit) {
  const i32 cls = KitClass();
  MonStatsRecord* row = DataTablesGetMonStatsRecord(cls);
  srvtest::Keep<u32> flags(&row->dwFlags);
  srvtest::Keep<std::array<i16, 3>> th(reinterpret_cast<std::array<i16, 3>*>(row->nA1TH));
  // The row's to-hit is then taken as it stands, so the 150 set for difficulty 1 does not pass
  // through the level table.
  row->dwFlags |= 1u << MONSTATS_FLAG_NORATIO;
  row->nA1TH[1] = 150;
  struct Case {
    u32 expansion;
    i32 toHit;
  } cases[] = {{0, 100}, {1, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expansion);
    // Both settings come before the spawn, so creation and the attack statistics work from the
    // same game. Without the expansion 150 comes down to 100; with it, it stays.
    m_game->bExpansion = c.expansion;
    m_game->bDifficulty = 1;
    Unit* m = Spawn(cls);
    ASSERT_NE(m, nullptr);
    MonsterSetAttackStats(m, 4);
    EXPECT_EQ(StatsGetUnitStat(m, kStatToHit, 0), c.toHit);
  }
}

TEST_F(MonsterCreate, AClassChangeKeepsTheUnitAndAFreedMonsterLeavesNoEvent) {
  const i32 cls = KitClass();
  Unit* m = Spawn(cls);
  ASSERT_NE(m, nullptr);
  const u32 id = m->dwUnitId;
  // The number of rows is the first index past the table. The change is refused with 0, and the
  // same monster is used for the valid change that follows.
  EXPECT_EQ(MonsterChangeClass(m_game, m, sgtDataTables.nNumMonStats, 1), 0);
  EXPECT_EQ(MonsterChangeClass(m_game, m, cls, 1), 1);
  EXPECT_EQ(m->dwUnitId, id);
  EXPECT_EQ(m->dwClassId, static_cast<u32>(cls));
  MonsterRescheduleEvents(m_game, m);
  EXPECT_EQ(EventGetNextFrameOfType(m, 2), m_game->nFrame + 2);
  MonsterStopEvents(m_game, m);
  EXPECT_EQ(EventGetNextFrameOfType(m, 2), 0);
  // Stopping has just removed the think, so a new one is scheduled first. Otherwise finding no
  // event after MonsterFree would prove nothing.
  MonsterRescheduleEvents(m_game, m);
  MonsterFree(m_game, m);
  EXPECT_EQ(EventGetNextFrameOfType(m, 2), 0);
  // MonsterFree lets go of the AI control and the mode record, but the unit and its monster data
  // can still be read here.
  EXPECT_EQ(static_cast<MonsterData*>(m->uTypeData)->pAiControl, nullptr);
  EXPECT_EQ(MonsterGetModeRecord(m), nullptr);
}

// A dying monster may turn into its minion while another unit carries it:
// the class changes, and the carried one gets its AI only once let go.
// Held, the new class gets no AI; released, its next think assigns it.
TEST_F(MonsterCreate, HeldClassChangeLeavesTheAiUnassignedUntilTheNextThink) {
  constexpr i32 kHeld = 54;
  const i32 cls = KitClass();
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held);
    Unit* m = Spawn(cls);
    ASSERT_NE(m, nullptr);
    // The state has to be set before the class change, which looks at it to decide whether the new
    // class gets its AI at once.
    UnitSetState(m, kHeld, held ? 1 : 0);
    ASSERT_EQ(MonsterChangeClass(m_game, m, cls, 1), 1);
    EXPECT_EQ(m->dwClassId, static_cast<u32>(cls));
    const auto* c = static_cast<MonsterAiControl*>(static_cast<MonsterData*>(m->uTypeData)->pAiControl);
    ASSERT_NE(c, nullptr);
    // Covers both runs in one check: the think is null exactly when the monster is held.
    EXPECT_EQ(c->pThink == nullptr, held);
    // Letting go does not assign the AI by itself; the think after it does. In the run that was
    // never held, the think is already there and must stay.
    SUnitClearStateAndMaybeKill(m, 0);
    MonsterAIThink(m_game, m);
    EXPECT_NE(c->pThink, nullptr);
  }
}

TEST_F(MonsterCreate, ARegionsPresetSetsGiveTheAppearance) {
  Unit* m = Spawn(KitClass());
  ASSERT_NE(m, nullptr);
  MonsterRegionEntry entry{};
  entry.nClass = static_cast<i16>(m->dwClassId);
  entry.nSets = 2;
  // The two sets differ in every component, c against 100 + c, so a mixture of both would match
  // neither and fail.
  for (i32 c = 0; c < NUM_COMPONENTS; ++c) {
    entry.aSets[0][c] = static_cast<u8>(c);
    entry.aSets[1][c] = static_cast<u8>(100 + c);
  }
  auto* d = static_cast<MonsterData*>(m->uTypeData);
  bool seen[2] = {false, false};
  // The same monster is set up again and again, and each time one whole set is picked. If the
  // choice is even, 16 runs miss one of the two sets about once in 32,768.
  for (i32 run = 0; run < 16; ++run) {
    MonsterInitStats(m_game, UnitGetRoom(m), &entry, m);
    const bool first = std::equal(d->anComponents, d->anComponents + NUM_COMPONENTS, entry.aSets[0]);
    const bool second = std::equal(d->anComponents, d->anComponents + NUM_COMPONENTS, entry.aSets[1]);
    ASSERT_TRUE(first || second) << run;
    // The assertion above makes exactly one of the two true, so second serves as the index: false
    // marks set 0 and true marks set 1.
    seen[second] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(MonsterCreate, KillingClassesInALevelTakesItsLivingHostileMonstersOnly) {
  const i32 cls = KitClass();
  const i32 other = PlainMonsterClass();
  ASSERT_NE(cls, other);
  Unit* hostile = Spawn(cls);
  Unit* friendly = Spawn(cls);
  Unit* otherClass = Spawn(other);
  ASSERT_TRUE(hostile && friendly && otherClass);
  // The friendly monster shares the hostile one's class and level, so only its alignment can spare
  // it.
  SUnitSetAlignment(friendly, 1, 0);
  const i32 level = DungeonGetLevelId(UnitGetRoom(hostile));
  // Reads the modes anew at each call, in the order hostile, friendly, other class. A 1 is still
  // standing and a 0 is dying.
  auto modes = [&] {
    return std::to_string(hostile->dwMode) + " " + std::to_string(friendly->dwMode) + " " +
           std::to_string(otherClass->dwMode);
  };
  // The class is right but the level is not, so nobody dies.
  MonsterKillClassesInLevel(m_game, cls, cls, level + 1);
  EXPECT_EQ(modes(), "1 1 1");
  // The two arguments are single classes, not a range, and -1 leaves a place unused. The class may
  // stand in either place, as the next call shows.
  MonsterKillClassesInLevel(m_game, -1, cls, level);
  EXPECT_EQ(modes(), "0 1 1");
  // Level 0: every room of the act.
  MonsterKillClassesInLevel(m_game, other, -1, 0);
  EXPECT_EQ(modes(), "0 1 0");
}

TEST_F(MonsterCreate, AnEquippedItemSitsAtItsBodyLocationAtFullDurability) {
  constexpr i32 kRightArm = 4, kHead = 1;
  struct Case {
    const char* what;
    u32 code;
    i32 location;
    bool equipped;
  } cases[] = {{"a sword in the right hand", ItemCode("swd "), kRightArm, true},
               {"a sword on the head is removed", ItemCode("swd "), kHead, false},
               {"a code of no item", ItemCode("zzz "), kRightArm, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* m = Spawn(PlainMonsterClass());
    ASSERT_NE(m, nullptr);
    // The class starts without an inventory, so the one found after the call was made by
    // MonsterEquipItem. It is made even when the code names no item.
    ASSERT_EQ(m->pInventory, nullptr);
    Unit* item = MonsterEquipItem(m_game, m, c.code, c.location, 5, 2);
    ASSERT_NE(m->pInventory, nullptr);
    Unit* worn = INVENTORYGetItemFromBodyLoc(m->pInventory, c.location);
    // An item that could not be worn must not stay behind on the cursor.
    EXPECT_EQ(INVENTORYGetCursorItem(m->pInventory), nullptr);
    if (!c.equipped) {
      EXPECT_EQ(item, nullptr);
      EXPECT_EQ(worn, nullptr);
      continue;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(worn, item);
    EXPECT_TRUE(ITEMSDataTestFlags(item, 0x1000));
    // Checked before the comparison below, which would also pass with both values at 0.
    EXPECT_GT(StatsGetUnitStat(item, STATS_MAXDURABILITY, 0), 0);
    EXPECT_EQ(StatsGetUnitStat(item, STATS_DURABILITY, 0), StatsGetUnitStat(item, STATS_MAXDURABILITY, 0));
  }
}

TEST_F(MonsterCreate, ARestartTakesTheRowsSpeedAndAsksTheModeAgain) {
  Unit* m = Spawn(KitClass());
  ASSERT_NE(m, nullptr);
  auto* path = static_cast<UnitPath*>(m->hPath);
  ASSERT_NE(path, nullptr);
  // The row's speed is shifted left by 8, so it is a multiple of 256 and can never be 1. A restart
  // that left the velocity alone would therefore be noticed.
  PathSetVelocity(path, 1);
  // Removes the think left from creation, so the one found at the end was scheduled by the
  // restart.
  EventRemoveUnitEventsOfType(m_game, m, 2, 0);
  MonsterRestartModeAt(m_game, m, UnitGetX(m), UnitGetY(m));
  EXPECT_EQ(PathGetVelocity(path), DataTablesGetMonStatsRecord(KitClass())->nVelocity << 8);
  EXPECT_EQ(m->dwMode, 1u);
  // Neutral asked again: its think is due.
  EXPECT_GT(EventGetNextFrameOfType(m, 2), m_game->nFrame);
}

TEST_F(MonsterCreate, RemovingAllMonstersEmptiesTheirBuckets) {
  for (i32 i = 0; i < 3; ++i) ASSERT_NE(Spawn(KitClass()), nullptr);
  MonsterRemoveAll(m_game);
  Unit** table = SUnitGetTable(m_game, UNIT_MONSTER);
  // Monsters hang in the table by bucket, so every bucket has to be looked at; three monsters need
  // not share one.
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b) EXPECT_EQ(table[b], nullptr) << b;
}

}  // namespace
