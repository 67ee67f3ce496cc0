// The spawners and the monsters that end themselves: the nests' counts at
// their edges, the birth-giver's opening, births and death, the egg layer
// that has nothing to lay, the kamikaze's death one think after its strike,
// the limited strikers, and a spawn class the table lacks.
#include <gtest/gtest.h>

#include "AiKit.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqGame/Ai/AiThinkSpawners.h"

namespace {

// kDeath and kDead are both ends of a monster; the others are the modes the spawners and strikers
// act in.
constexpr u32 kDeath = 0, kNeutral = 1, kA1 = 4, kS1 = 8, kS3 = 10, kS4 = 11, kDead = 12;
// Flag in dwFlags that, together with mode 0, marks a monster that vanished rather than one that
// merely died.
constexpr u32 kNoDrop = 0x20000;

class AiThinkSpawners : public srvtest::AiThinkKit {
 protected:
  // The base fixture must have succeeded before its members are used. Frame 100 leaves room to put
  // a stored frame in the past, as in nFrame - 40, without going below zero.
  void SetUp() override {
    AiThinkKit::SetUp();
    if (HasFatalFailure()) return;
    skill = KitSkill();
    ASSERT_GE(skill, 0);
    Blank();
    m_game->nFrame = 100;
  }
  // Gives the class one usable skill with a chosen mode, so seeing that mode afterwards means the
  // skill was used.
  void FirstSkill(u32 mode) {
    row->wSkill[0] = static_cast<u16>(skill);
    row->nSkillMode[0] = static_cast<u8>(mode);
  }
  bool Vanished() const { return monster->dwMode == kDeath && (monster->dwFlags & kNoDrop); }
  // Accepts either end mode and does not ask for the flag, for tests where only the end itself
  // matters.
  bool Gone() const { return monster->dwMode == kDeath || monster->dwMode == kDead; }
  i32 skill = -1;
};

TEST_F(AiThinkSpawners, NestsCountTheirYoungToTheirEdges) {
  FirstSkill(kS1);
  // With aip3 0 the first nest has nothing left to give; the second, by its
  // strict count, still gives once.
  Values(0, 0, 0);
  Think(&AiThinkSpawnerA, false, 8);
  EXPECT_TRUE(Vanished()) << "mode " << monster->dwMode;

  // The first nest is gone, so the second think needs a new monster, and control must be fetched
  // again because it belongs to the unit.
  monster = At(1, 1);
  ASSERT_NE(monster, nullptr);
  control = AiGeneralGetControl(monster);
  Values(0, 0, 0);
  Think(&AiThinkSpawnerB, false, 8);
  EXPECT_EQ(monster->dwMode, kS1) << "one young before it goes";
  // Against an aip3 of 0 the count of 0 is not yet over the limit, so one is born and the count
  // becomes 1. At the next think 1 is over 0 and the nest vanishes.
  EXPECT_EQ(control->anValues[1], 1);
  EXPECT_EQ(control->anValues[0], m_game->nFrame);
  Think(&AiThinkSpawnerB, false, 8);
  EXPECT_TRUE(Vanished()) << "mode " << monster->dwMode;
}

TEST_F(AiThinkSpawners, ANestWaitsOutItsDelayAndIdlesFarAway) {
  FirstSkill(kS1);
  Aip(1, 30);
  Aip(3, 5);
  // The last birth was at frame 90, so 20 of aip1's 30 frames are still to go. The bounds below
  // allow that rest plus up to 9 frames more.
  Values(m_game->nFrame - 10, 0, 0);
  Think(&AiThinkSpawnerA, false, 8);
  EXPECT_EQ(monster->dwMode, kNeutral) << "10 of 30 frames";
  const i32 next = NextThink(monster);
  EXPECT_GE(next, 20);
  EXPECT_LE(next, 29);
  // Now 40 frames have passed and the delay is over, so only the distance of 21 can hold the nest
  // back. The values are not set again before the last think, which gives birth at distance 8: the
  // far idle did not use up the birth.
  Values(m_game->nFrame - 40, 0, 0);
  Think(&AiThinkSpawnerA, false, 21);
  EXPECT_EQ(NextThink(monster), 25) << "past 20 squares it waits";
  Think(&AiThinkSpawnerA, false, 8);
  EXPECT_EQ(monster->dwMode, kS1);
}

TEST_F(AiThinkSpawners, TheBirthGiverOpensGivesBirthAndDies) {
  // Its own class is certain to be in the table, so no birth fails for lack of one.
  row->wSpawn = static_cast<u16>(cls);
  // aip1 is the number of births and aip2 the frames between them.
  Aip(1, 2);
  Aip(2, 3);
  Values(0, 0, 0);
  ThinkAsIs(&AiThinkBirthSpawner, far, 8, false);
  EXPECT_EQ(NextThink(monster), 5) << "nobody near: it waits";
  EXPECT_EQ(control->anValues[1], 2) << "two births to give";
  // A target in reach starts the opening, which takes two thinks: first S3, then S4, where it
  // stays while it gives birth.
  ThinkAsIs(&AiThinkBirthSpawner, near, 0, true);
  ASSERT_EQ(monster->dwMode, kS3);
  ThinkAsIs(&AiThinkBirthSpawner, near, 0, true);
  ASSERT_EQ(monster->dwMode, kS4);
  for (i32 birth = 1; birth <= 2; ++birth) {
    SCOPED_TRACE(birth);
    // Moves the clock 4 frames, past aip2's 3, so each birth is due. The count left goes from 2 to
    // 1 to 0, and the think after that ends the monster.
    m_game->nFrame += 4;
    ThinkAsIs(&AiThinkBirthSpawner, near, 0, true);
    EXPECT_EQ(control->anValues[1], 2 - birth);
    EXPECT_EQ(monster->dwMode, kS4);
    EXPECT_EQ(NextThink(monster), 3);
  }
  ThinkAsIs(&AiThinkBirthSpawner, near, 0, true);
  EXPECT_EQ(monster->dwMode, kDeath) << "no births left";
}

TEST_F(AiThinkSpawners, AnEggLayerWithNothingToLayStopsThinking) {
  Values(0, 0, 0);
  Think(&AiThinkEggLayer, false, 8);
  // Here -1 means that no think is scheduled at all.
  EXPECT_EQ(NextThink(monster), -1);
  EXPECT_EQ(monster->dwMode, kNeutral);
}

TEST_F(AiThinkSpawners, ASpawnClassTheTableLacksSpawnsNothing) {
  Aip(1, 3);
  Aip(2, 4);
  // A class number with no row in the table. The layer must neither count an egg nor stop: it
  // marks its rest in value 3 and thinks again after aip2's 4 frames.
  control->dwSpawnClass = 0x7FFF;
  Values(0, 1, 0);
  ThinkAsIs(&AiThinkEggLayer, far, 8, false);
  EXPECT_EQ(control->anValues[0], 0) << "no egg counted";
  EXPECT_EQ(control->anValues[2], 1) << "it rests as after laying";
  EXPECT_EQ(NextThink(monster), 4);
  // Same start as before with only the class changed, so the egg counted now comes from the class
  // being valid.
  control->dwSpawnClass = static_cast<u32>(cls);
  Values(0, 1, 0);
  ThinkAsIs(&AiThinkEggLayer, far, 8, false);
  EXPECT_EQ(control->anValues[0], 1) << "a class of the table is laid";
}

TEST_F(AiThinkSpawners, TheKamikazeDiesOneThinkAfterItsStrike) {
  Aip(2, 3);
  // Starts in phase 1. The strike moves it to 2, and the next think ends the monster on finding 2,
  // even with its target still in reach.
  Values(1, 0, 0);
  Think(&AiThinkKamikaze, true, 0);
  EXPECT_EQ(monster->dwMode, kS1);
  EXPECT_EQ(control->anValues[0], 2);
  ThinkAsIs(&AiThinkKamikaze, near, 0, true);
  EXPECT_TRUE(Gone()) << "mode " << monster->dwMode;
}

TEST_F(AiThinkSpawners, LimitedStrikersActTheirCountThenVanish) {
  struct Case {
    const char* what;
    AiThinkFn think;
    u32 act;
  } cases[] = {{"strikes", &AiThinkLimitedStrikes, kA1}, {"shots", &AiThinkLimitedShots, kS1}};
  FirstSkill(kS1);
  // aip1 is the reach, so 8 is inside and 11 outside; aip2 the number of actions; aip3 the idle
  // between them. With 2 actions the thinks go act, idle 4 frames, act, vanish.
  Aip(1, 10);
  Aip(2, 2);
  Aip(3, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    monster = At(0, 1);
    ASSERT_NE(monster, nullptr);
    control = AiGeneralGetControl(monster);
    Values(0, 0, 0);
    Think(c.think, false, 8);
    EXPECT_EQ(monster->dwMode, c.act);
    Think(c.think, false, 8);
    EXPECT_EQ(NextThink(monster), 4) << "an idle between";
    Think(c.think, false, 8);
    EXPECT_EQ(monster->dwMode, c.act);
    Think(c.think, false, 8);
    EXPECT_TRUE(Vanished()) << "the count is spent: mode " << monster->dwMode;
    // A fresh monster with its count unspent, so only the distance of 11 can make it vanish.
    monster = At(1, 0);
    ASSERT_NE(monster, nullptr);
    control = AiGeneralGetControl(monster);
    Values(0, 0, 0);
    Think(c.think, false, 11);
    EXPECT_TRUE(Vanished()) << "its target left its reach";
  }
}

}  // namespace
