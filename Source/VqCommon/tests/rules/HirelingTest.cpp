// Hireling rolls, acts, descriptions and the two level formulas over the
// sample hireling rows.
#include <climits>
#include <set>
#include <string>

#include "ItemKit.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/Monsters/Hireling.h"

namespace {

class HirelingRoll : public itemtest::ItemKit {
 protected:
  Unit* AtLevel(i32 level) {
    Unit* p = NewPlayer(0);
    StatsSetUnitStat(p, 12, level, 0);
    return p;
  }
};

std::string Narrow(const char16_t* text) {
  std::string s;
  for (; text && *text; ++text) s += static_cast<char>(*text);
  return s;
}

TEST_F(HirelingRoll, ALowPlayerHiresAtLevelTwoWithTheFloorsApplied) {
  // Act 1, first difficulty, classic rows: ids 0 and 3 both start at level 3,
  // so the roll chooses between them; level 3 - 5 + roll stays below 2.
  Unit* p = AtLevel(3);
  std::set<i32> ids;
  for (u32 seed = 0; seed < 64; ++seed) {
    HirelingStats s{};
    ASSERT_EQ(HirelingRollStats(0, p, seed, 0, 0, &s), 1);
    ids.insert(s.nId);
    EXPECT_EQ(s.nLevel, 2) << seed;
    // d = -1 on rows of level 3: hp 43 - 3 = 40 (id 3: 80 - 3), strength
    // 20 + (-1 >> 3) = 19, gold held at the row's, experience 3 * 103 * 4.
    EXPECT_EQ(s.nHitpoints, s.nId == 0 ? 40 : 77) << seed;
    EXPECT_EQ(s.nStrength, 19);
    EXPECT_EQ(s.nDexterity, 24);
    EXPECT_EQ(s.nGold, s.nId == 0 ? 130 : 140);
    EXPECT_EQ(s.nExperience, 3 * 103 * 2 * 2);
    EXPECT_EQ(s.nDefense, 11);
    EXPECT_EQ(s.nMinDamage, 1);
    EXPECT_EQ(s.nMaxDamage, 4);
    EXPECT_EQ(s.nShare, 25);
    EXPECT_EQ(s.nResist, 10);
    EXPECT_EQ(s.nDesc, DataTablesGetHirelingRecord(0, s.nId, 3)->nHireDesc);
    EXPECT_EQ(s.nFlag, 1);
    EXPECT_EQ(s.nUnused, 0);
  }
  EXPECT_EQ(ids, (std::set<i32>{0, 3}));
  // The same seed rolls the same hireling.
  HirelingStats a{}, b{};
  Unit* high = AtLevel(30);
  HirelingRollStats(0, high, 77, 0, 0, &a);
  HirelingRollStats(0, high, 77, 0, 0, &b);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0);
  EXPECT_GE(a.nLevel, 25);
  EXPECT_LE(a.nLevel, 29);
}

TEST_F(HirelingRoll, HigherLevelsScaleFromTheRow) {
  Unit* p = AtLevel(45);
  std::set<i32> levels;
  for (u32 seed = 0; seed < 64; ++seed) {
    HirelingStats s{};
    ASSERT_EQ(HirelingRollStats(1, p, seed, 1, 0, &s), 1);  // act 2 of the expansion: id 1 from level 10
    ASSERT_EQ(s.nId, 1);
    levels.insert(s.nLevel);
    const i32 d = s.nLevel - 10;
    EXPECT_EQ(s.nHitpoints, 50 + 3 * d);
    EXPECT_EQ(s.nStrength, 20 + (d >> 3));
    EXPECT_EQ(s.nGold, (15 * d + 100) * 200 / 100);
    EXPECT_EQ(s.nExperience, (s.nLevel + 1) * 110 * s.nLevel * s.nLevel);
    EXPECT_EQ(s.nDefense, 20 + 2 * d);
    EXPECT_EQ(s.nMaxDamage, 5 + (d >> 3));
  }
  EXPECT_EQ(levels, (std::set<i32>{40, 41, 42, 43, 44}));
}

TEST_F(HirelingRoll, RollsTakeAtMostSixteenRows) {
  // Seventeen expansion rows of one act and difficulty at one level: the last
  // (hp 999) is never chosen, the first sixteen (hp 200..215) all are.
  Unit* p = AtLevel(40);
  std::set<i32> bases;
  for (u32 seed = 0; seed < 2000; ++seed) {
    HirelingStats s{};
    ASSERT_EQ(HirelingRollStats(1, p, seed, 0, 2, &s), 1);
    ASSERT_EQ(s.nId, 5);
    bases.insert(s.nHitpoints - 3 * (s.nLevel - 40));
  }
  EXPECT_EQ(bases.size(), 16u);
  EXPECT_EQ(*bases.begin(), 200);
  EXPECT_EQ(*bases.rbegin(), 215);
}

TEST_F(HirelingRoll, VersionsActsAndDifficultiesWithoutRows) {
  Unit* p = AtLevel(20);
  struct Case {
    BOOL expansion;
    i32 act, difficulty;
    BOOL found;
    i32 id;
  };
  const Case cases[] = {
      {0, 0, 0, 1, -1}, {1, 0, 0, 1, 0},  // the expansion's act 1 has only id 0
      {0, 0, 1, 1, 1},  {0, 0, 2, 1, 2},  {1, 4, 2, 1, 4},  {1, 3, 2, 1, 3},
      {0, 1, 0, 0, 0},  {1, 4, 0, 0, 0},  {0, 5, 0, 0, 0},  {1, -1, 0, 0, 0}, {0, 0, 3, 0, 0},
  };
  for (const Case& c : cases) {
    HirelingStats s{};
    s.nId = -7;
    EXPECT_EQ(HirelingRollStats(c.expansion, p, 9, c.act, c.difficulty, &s), c.found)
        << c.expansion << " " << c.act << " " << c.difficulty;
    if (!c.found) {
      EXPECT_EQ(s.nId, -7);
    }
    if (c.found && c.id >= 0) {
      EXPECT_EQ(s.nId, c.id);
    }
  }
}

TEST_F(HirelingRoll, ActsAndDescriptions) {
  struct ActCase {
    BOOL expansion;
    i32 monsterClass, nameId, act;
  };
  const ActCase acts[] = {
      {0, 271, 0, 0},     {1, 338, 0, 1},     {1, 359, 0, 2},  {1, 560, 0, 4},
      {1, 9999, 5740, 1},  // by the name range of the guard (Kelm..Lira)
      {0, 9999, 5740, 0},  {1, 9999, 1, 0},   {1, 9999, -1, 0}, {1, 9999, 70000, 0},
  };
  for (const ActCase& c : acts)
    EXPECT_EQ(HirelingGetAct(c.expansion, c.monsterClass, c.nameId), c.act) << c.monsterClass << " " << c.nameId;

  struct DescCase {
    i32 index;
    const char* text;  // null: none
  };
  const DescCase descs[] = {{0, nullptr},          {1, "Archer"},       {2, "Spear Guard"},
                            {3, "Axe Fighter"},    {4, "Fire Caster"},  {5, "Frost Caster"},
                            {6, "Storm Caster"},   {7, "Defender"},     {8, "Striker"},
                            {9, nullptr},          {-1, nullptr}};
  for (const DescCase& c : descs) {
    const char16_t* text = HirelingGetDescString(c.index);
    if (!c.text)
      EXPECT_EQ(text, nullptr) << c.index;
    else
      EXPECT_EQ(Narrow(text), c.text) << c.index;
  }
}

TEST_F(HirelingRoll, LevelFormulas) {
  struct CubicCase {
    i64 n, m, value;
  };
  // Past 32 bits the product stays whole; only past 64 bits is it held.
  const CubicCase cubic[] = {{0, 5, 0},
                             {1, 1, 2},
                             {10, 3, 3300},
                             {2, -4, -48},
                             {2000, 1000, 8004000000000},
                             {2000, -1000, -8004000000000},
                             {INT_MAX, INT_MAX, INT64_MAX},
                             {INT_MAX, INT_MIN, INT64_MIN}};
  for (const CubicCase& c : cubic) EXPECT_EQ(ExpCalcCubic(c.n, c.m), c.value) << c.n << " " << c.m;

  struct CostCase {
    i32 level, cost;
  };
  const CostCase costs[] = {{0, 0}, {1, 0}, {10, 750}, {11, 900}, {81, 49200}, {82, 50000}, {99, 50000},
                            {100000, 50000}};
  for (const CostCase& c : costs) EXPECT_EQ(UnitGetLevelCost(AtLevel(c.level)), c.cost) << c.level;
}

}  // namespace
