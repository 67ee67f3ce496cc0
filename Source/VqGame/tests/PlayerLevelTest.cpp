// A character's level and attribute points against the kit's charstats: a
// new character's vitals, the level-ups that experience brings, points spent
// one at a time and given back.
#include <gtest/gtest.h>

#include <string>

#include "DamageKit.h"
#include "SkillScript.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/Stats/Stats.h"
#include "VqGame/PLAYER/PlrLevel.h"

namespace {

constexpr i32 kPoints = 4, kSkillPoints = 5;

class PlayerLevel : public srvtest::SessionKit<vqsrv::SkillSession> {
 protected:
  Unit* Amazon() { return Player("P", 0); }
  static i32 Base(Unit* u, i32 stat) { return StatsGetUnitBaseStat(u, stat, 0); }
};

TEST_F(PlayerLevel, TheKitsAmazonWorkedByHand) {
  Unit* p = Amazon();
  EXPECT_EQ(Base(p, STATS_HITPOINTS), 12800);
  EXPECT_EQ(Base(p, STATS_MAXHP), 12800);
  EXPECT_EQ(Base(p, STATS_MANA), 3840);
  // Three levels at once: every per-level amount three times.
  EXPECT_EQ(Run("gain P 4"), "level 4 life 14336/14336 mana 4992/4992 points 15 3");
  // One vitality point: 12 quarters of life.
  ASSERT_TRUE(PlrSpendStatPoint(p, PLRLEVEL_VITALITY));
  EXPECT_EQ(Base(p, STATS_MAXHP), 14336 + 768);
  EXPECT_EQ(Base(p, STATS_HITPOINTS), 14336 + 768);
  EXPECT_EQ(Base(p, kPoints), 14);
  // A start-level index of 3: level 26 with the gains of 25 levels.
  Unit* q = Player("Q", 0);
  PlrInitStatsFromClass(Game(), q, 3);
  EXPECT_EQ(Base(q, STATS_LEVEL), 26);
  EXPECT_EQ(Base(q, STATS_MAXHP), 25600);
  EXPECT_EQ(Base(q, kPoints), 125);
  EXPECT_EQ(Base(q, kSkillPoints), 25);
}

TEST_F(PlayerLevel, StartIndexesAndTheHighestLevel) {
  const struct {
    i32 index, level;
  } cases[] = {{0, 1}, {1, 15}, {2, 20}, {4, 32}, {9, 32}};
  for (const auto& c : cases) {
    Unit* p = Player("S" + std::to_string(c.index), 0);
    PlrInitStatsFromClass(Game(), p, c.index);
    EXPECT_EQ(Base(p, STATS_LEVEL), c.level) << c.index;
  }
  Unit* p = Amazon();
  Run("gain P 255");
  EXPECT_EQ(static_cast<u32>(Base(p, STATS_LEVEL)), DataTablesGetMaxLevel(0)) << "the class's highest level";
  // More experience than the table holds still reaches no higher.
  Set(p, STATS_EXPERIENCE, -1);
  PlrApplyExperienceLevel(Game(), p);
  EXPECT_EQ(static_cast<u32>(Base(p, STATS_LEVEL)), DataTablesGetMaxLevel(0));
}

TEST_F(PlayerLevel, ADeadPlayerKeepsLifeZeroWhileManaAndStaminaRefill) {
  Unit* p = Amazon();
  Set(p, STATS_HITPOINTS, 0);
  Set(p, STATS_MANA, 0);
  Set(p, STATS_STAMINA, 0);
  Run("gain P 3");
  EXPECT_EQ(Base(p, STATS_HITPOINTS), 0);
  EXPECT_EQ(Base(p, STATS_MANA), Base(p, STATS_MAXMANA));
  EXPECT_EQ(Base(p, STATS_STAMINA), Base(p, STATS_MAXSTAMINA));
  EXPECT_GT(Base(p, STATS_MAXMANA), 3840);
}

TEST_F(PlayerLevel, SpendingStopsAtTheLastPointAndResetGivesAllBack) {
  Unit* p = Amazon();
  EXPECT_FALSE(PlrSpendStatPoint(p, PLRLEVEL_STRENGTH)) << "no points yet";
  Set(p, kPoints, 3);
  EXPECT_FALSE(PlrSpendStatPoint(p, 4));
  EXPECT_FALSE(PlrSpendStatPoint(p, -1));
  // A request for five: one call a point, stopping at the first refusal.
  i32 spent = 0;
  for (i32 i = 0; i < 5 && PlrSpendStatPoint(p, PLRLEVEL_ENERGY); ++i) ++spent;
  EXPECT_EQ(spent, 3);
  EXPECT_EQ(Base(p, kPoints), 0);
  EXPECT_EQ(Base(p, STATS_ENERGY), 18);
  EXPECT_EQ(Base(p, STATS_MAXMANA), 3840 + 3 * 6 * 64);
  Set(p, kPoints, 2);
  ASSERT_TRUE(PlrSpendStatPoint(p, PLRLEVEL_DEXTERITY));
  ASSERT_TRUE(PlrSpendStatPoint(p, PLRLEVEL_VITALITY));
  Set(p, STATS_HITPOINTS, 100);
  EXPECT_EQ(Run("reset P"), "ok");
  EXPECT_EQ(Base(p, kPoints), 5);
  EXPECT_EQ(Base(p, STATS_ENERGY), 15);
  EXPECT_EQ(Base(p, STATS_DEXTERITY), 25);
  EXPECT_EQ(Base(p, STATS_VITALITY), 20);
  EXPECT_EQ(Base(p, STATS_MAXMANA), 3840);
  EXPECT_EQ(Base(p, STATS_MAXHP), 12800);
  EXPECT_EQ(Base(p, STATS_HITPOINTS), 100) << "current life is only lowered";
  // A reset of a character that spent nothing changes nothing.
  EXPECT_EQ(Run("reset P"), "ok");
  EXPECT_EQ(Base(p, kPoints), 5);
  EXPECT_EQ(Base(p, STATS_MAXHP), 12800);
  EXPECT_NE(Run("gain P 0").rfind("error", 0), std::string::npos);
  EXPECT_NE(Run("reset Z").rfind("error", 0), std::string::npos);
}

}  // namespace
