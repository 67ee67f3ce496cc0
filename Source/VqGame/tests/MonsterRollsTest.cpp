// The population's seeded choices: classes by weight or from a level's unique
// columns, placespawn classes turning into their spawn, pack kinds by the
// region's counters, the default pack, and the appearance variants.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "TableKeep.h"
#include "UnitKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/MonsterRolls.h"

namespace srvtest {
namespace {

class MonsterRolls : public UnitKit {
 protected:
  void SetUp() override {
    UnitKit::SetUp();
    for (i32 c = 0; c < sgtDataTables.nNumMonStats && classes.size() < 3; ++c)
      if (DataTablesGetMonStatsRecord(c) && DataTablesGetMonStats2Record(c)) classes.push_back(c);
    ASSERT_EQ(classes.size(), 3u);
  }
  // A region of level 2 holding the classes with the weights given.
  MonsterRegion Region(const std::vector<std::pair<i32, u8>>& entries) {
    MonsterRegion r{};
    r.nLevelId = 2;
    for (const auto& [cls, weight] : entries) {
      r.aEntries[r.nEntries].nClass = static_cast<i16>(cls);
      r.aEntries[r.nEntries++].nRarity = weight;
      r.nRaritySum += weight;
    }
    return r;
  }
  static SeedRecord Seed(u32 low) {
    SeedRecord s{};
    SeedSet(&s, low, 666);
    return s;
  }
  std::vector<i32> classes;
};

TEST_F(MonsterRolls, ClassesComeByWeightAndAPlacespawnClassTurnsIntoItsSpawnAboveTheChance) {
  const i32 a = classes[0], b = classes[1], spawn = classes[2];
  MonStatsRecord* row = DataTablesGetMonStatsRecord(a);
  MonStatsRecord* other = DataTablesGetMonStatsRecord(b);
  Keep<MonStatsRecord> keep(row), keepOther(other);
  row->dwFlags &= ~(1u << MONSTATS_FLAG_PLACESPAWN);
  other->dwFlags &= ~(1u << MONSTATS_FLAG_PLACESPAWN);
  row->wSpawn = static_cast<u16>(spawn);
  MonsterRegion r = Region({{a, 3}, {b, 1}});
  // Without placespawn the spawn column is left alone: a weight of 3 against 1.
  std::set<i32> seen;
  u32 as = 0;
  for (u32 s = 1; s <= 400; ++s) {
    SeedRecord seed = Seed(s);
    const MonStatsRecord* out = nullptr;
    const i32 cls = MonsterRollClass(m_game, &r, &seed, &out, 20, 0);
    seen.insert(cls);
    as += cls == a;
    EXPECT_EQ(out, DataTablesGetMonStatsRecord(cls));
  }
  EXPECT_EQ(seen, (std::set<i32>{a, b}));
  EXPECT_GT(as, 240u);
  EXPECT_LT(as, 360u);

  row->dwFlags |= 1u << MONSTATS_FLAG_PLACESPAWN;
  r = Region({{a, 1}});
  const struct {
    u8 chance;
    bool someKept, someTurned;
  } cases[] = {{50, true, true}, {20, true, true}, {99, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.chance));
    bool kept = false, turned = false;
    for (u32 s = 1; s <= 200; ++s) {
      SeedRecord seed = Seed(s), copy = Seed(s);
      const MonStatsRecord* out = nullptr;
      const i32 cls = MonsterRollClass(m_game, &r, &seed, &out, c.chance, 0);
      // The weight's roll, then the one against the chance.
      SeedRoll(&copy, 1);
      const bool above = static_cast<i32>(SeedRoll(&copy, 100)) > c.chance;
      EXPECT_EQ(cls, above ? spawn : a) << "seed " << s;
      EXPECT_EQ(out, DataTablesGetMonStatsRecord(cls));
      kept = kept || cls == a;
      turned = turned || cls == spawn;
    }
    EXPECT_EQ(kept, c.someKept);
    EXPECT_EQ(turned, c.someTurned);
  }
}

TEST_F(MonsterRolls, UniquesOnTheFirstDifficultyComeFromTheLevelsColumnsAndNothingGivesClassZero) {
  LevelsRecord* level = DataTablesGetLevelsRecord(2);
  ASSERT_NE(level, nullptr);
  Keep<LevelsRecord> keep(level);
  level->nNumUniqueMon = 2;
  level->wUMon[0] = static_cast<u16>(classes[1]);
  level->wUMon[1] = static_cast<u16>(classes[2]);
  MonsterRegion r = Region({{classes[0], 1}});
  std::set<i32> seen;
  for (u32 s = 1; s <= 50; ++s) {
    SeedRecord seed = Seed(s);
    const MonStatsRecord* out = nullptr;
    seen.insert(MonsterRollClass(m_game, &r, &seed, &out, 20, 1));
    EXPECT_NE(out, nullptr);
  }
  EXPECT_EQ(seen, (std::set<i32>{classes[1], classes[2]}));

  // Later difficulties draw uniques by weight; no columns or no entries give
  // class 0 without a row, and without a roll.
  const MonsterRegion empty = Region({});
  const struct {
    u8 difficulty, columns;
    bool entries;
    i32 cls;
    bool hasRow, rolls;
  } cases[] = {{1, 2, true, classes[0], true, true},
               {0, 0, true, 0, false, false},
               {1, 2, false, 0, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.difficulty) * 10 + c.columns);
    m_game->bDifficulty = c.difficulty;
    level->nNumUniqueMon = c.columns;
    MonsterRegion region = c.entries ? r : empty;
    SeedRecord seed = Seed(7);
    const MonStatsRecord* out = DataTablesGetMonStatsRecord(classes[2]);
    EXPECT_EQ(MonsterRollClass(m_game, &region, &seed, &out, 100, 1), c.cls);
    EXPECT_EQ(out != nullptr, c.hasRow);
    EXPECT_EQ(SeedGetLow(&seed) != 7, c.rolls);
  }
  m_game->bDifficulty = 0;
}

TEST_F(MonsterRolls, PackKindsFollowTheRegionsCounters) {
  // placed k of target n, uniques c against the limits A and B.
  const struct {
    i32 k, n, c;
    u8 a, b;
    bool someUnique, onlyUnique;
  } cases[] = {
      {0, 10, 0, 0, 0, false, false},   // no room for a unique
      {10, 10, 0, 1, 0, true, true},    // every room placed: the first roll always answers
      {0, 10, 0, 1, 0, false, false},   // none placed yet
      {5, 0, 0, 1, 0, false, false},    // no target: no division
      {0, 10, 0, 0, 1, true, false},    // the second limit: 6 in 100
      {10, 10, 1, 1, 1, false, false},  // both limits reached
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.k << "/" << c.n << " c " << c.c);
    MonsterRegion r{};
    r.nActivatedRooms = c.k;
    r.nRoomTotal = c.n;
    r.nUniques = c.c;
    r.nMonUMin = c.a;
    r.nMonUMax = c.b;
    u32 kinds[3] = {};
    for (u32 s = 1; s <= 300; ++s) {
      SeedRecord seed = Seed(s);
      const i32 kind = MonsterRollPackKind(&r, &seed);
      ASSERT_GE(kind, 0);
      ASSERT_LE(kind, 2);
      ++kinds[kind];
    }
    EXPECT_EQ(kinds[0] > 0, c.someUnique);
    EXPECT_EQ(kinds[0] == 300, c.onlyUnique);
    if (!c.onlyUnique) {
      // Champions 36 in 100 of the rest.
      EXPECT_GT(kinds[1], 0u);
      EXPECT_GT(kinds[2], kinds[1]);
    }
  }
}

TEST_F(MonsterRolls, TheDefaultPackIsOneFixedTemplateAfterOneStep) {
  SeedRecord seed = Seed(9), stepped = Seed(9);
  const MonsterSpawnTemplate* first = MonsterDefaultPackTemplate(&seed);
  SeedStep(&stepped);
  EXPECT_EQ(SeedGetLow(&seed), SeedGetLow(&stepped));
  EXPECT_EQ(MonsterDefaultPackTemplate(&seed), first);
  ASSERT_NE(first, nullptr);
  ASSERT_GE(first->nCount, 1u);
  EXPECT_EQ(first->pEntries[0].nKind, 1u) << "a leader first, for its followers";
}

TEST_F(MonsterRolls, VariantsChangeOnlyTheVaryingComponentsUpToTheirLimit) {
  MonStats2Record* row2 = DataTablesGetMonStats2Record(classes[0]);
  Keep<MonStats2Record> keep(row2);
  // Component counts, the variant-limit byte, the variants asked twice: the
  // sets made, and how many components may differ from the first.
  const struct {
    std::vector<std::pair<i32, u8>> counts;
    u8 limit;
    i32 ask, again;
    u8 sets;
    i32 changing;
  } cases[] = {
      {{}, 3, 3, 0, 1, 0},                        // nothing varies: the first alone
      {{{2, 8}}, 3, 3, 0, 3, 1},                  // one component changes
      {{{2, 8}, {5, 4}, {9, 3}}, 3, 2, 2, 3, 3},  // each ask changes two of three; the second adds one
      {{{2, 8}, {5, 4}}, 1, 3, 3, 2, 2},          // the limit byte allows two
      {{{2, 8}}, 3, 0, 0, 0, 0},                  // none asked
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << int(c.limit) << " ask " << c.ask << " components " << c.counts.size());
    std::memset(row2->anVariantCount, 1, sizeof(row2->anVariantCount));
    for (const auto& [component, count] : c.counts) row2->anVariantCount[component] = count;
    row2->nExtraVariants = c.limit;
    u32 distinctRuns = 0;
    for (u32 s = 1; s <= 40; ++s) {
      MonsterRegionEntry e{};
      e.nClass = static_cast<i16>(classes[0]);
      SeedRecord seed = Seed(s);
      MonsterRegionMakeVariants(&seed, &e, c.ask);
      MonsterRegionMakeVariants(&seed, &e, c.again);
      ASSERT_EQ(e.nSets, c.sets);
      std::set<i32> changed;
      std::set<std::vector<u8>> distinct;
      for (u32 v = 0; v < e.nSets; ++v) {
        distinct.insert(std::vector<u8>(e.aSets[v], e.aSets[v] + 16));
        for (i32 k = 0; k < 16; ++k) {
          EXPECT_LT(e.aSets[v][k], row2->anVariantCount[k] < 2 ? 1 : row2->anVariantCount[k]);
          if (e.aSets[v][k] != e.aSets[0][k]) changed.insert(k);
        }
      }
      EXPECT_LE(static_cast<i32>(changed.size()), c.changing);
      distinctRuns += distinct.size() == e.nSets;
    }
    // Equal variants are rolled again, so nearly every run's are distinct.
    EXPECT_GE(distinctRuns, 36u);
  }
}

}  // namespace
}  // namespace srvtest
