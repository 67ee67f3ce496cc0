// The group dance: the figures' places and cast points at the tables'
// edges, the rare trigger against rolls of the test's own model, the four
// kin numbered as they gather, the dancer kept from its place that never
// casts, and the fourth dancer's silent last beat.
#include <gtest/gtest.h>

#include <set>

#include "AiKit.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqGame/Ai/AiThinkDance.h"

namespace {

using srvtest::SeedModel;

constexpr u32 kNeutral = 1, kSC = 7;


class AiThinkDance : public srvtest::AiThinkKit {
 protected:
  void SetUp() override {
    AiThinkKit::SetUp();
    if (HasFatalFailure()) return;
    Blank();
    row->wBaseId = 118;
    m_game->nFrame = 67 * 337;
  }
  void ThinkAt(Unit* target, i32 distance) {
    Neutral(monster);
    MonsterAiThinkContext c = Context(target, distance, false);
    AiThinkGroupDance(m_game, monster, &c);
  }
};

TEST_F(AiThinkDance, FiguresKeepTheirPlacesAndCastPoints) {
  struct Case {
    i32 state, dancer;
    bool known;
    i32 px, py, cx, cy;
  } cases[] = {
      {5, 1, true, -5, -5, 6, 3},   {5, 5, true, -5, 3, 3, -5},    {6, 1, true, -10, -3, 1, -5},
      {6, 5, false, 0, 0, 0, 0},    {12, 4, true, 6, 9, 0, 0},     {9, 3, true, -4, -5, -6, -13},
      {4, 1, false, 0, 0, 0, 0},    {13, 1, false, 0, 0, 0, 0},    {6, 0, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << "/" << c.dancer);
    i32 px = 0, py = 0, cx = 0, cy = 0;
    ASSERT_EQ(AiDanceSpot(c.state, c.dancer, &px, &py, &cx, &cy) != 0, c.known);
    if (!c.known) continue;
    EXPECT_EQ(px, c.px);
    EXPECT_EQ(py, c.py);
    EXPECT_EQ(cx, c.cx);
    EXPECT_EQ(cy, c.cy);
  }
}

// On difficulty 0 a roll out of 1000 at most 2 starts the dance; alone, the
// dancer goes back to fighting (state 2).
TEST_F(AiThinkDance, TheDanceStartsOnARareRoll) {
  const u8 was = m_game->bDifficulty;
  m_game->bDifficulty = 0;
  i32 started = 0;
  for (u32 v = 1; v <= 3000; ++v) {
    SeedModel model{v, 17};
    const bool starts = model.Below(1000) <= 2;
    if (!starts && v % 97 != 0) continue;
    SeedSet(&monster->tSeed, v, 17);
    Values(0, 0, 0);
    ThinkAt(far, 8);
    ASSERT_EQ(control->anValues[0] == 2, starts) << "seed " << v;
    started += starts;
  }
  EXPECT_GT(started, 0);
  m_game->bDifficulty = was;
}

TEST_F(AiThinkDance, FourKinGatherAndTakeTheirNumbers) {
  Unit* fourth = At(1, 2);
  ASSERT_NE(fourth, nullptr);
  Values(4, 0, 0);
  ThinkAt(far, 8);
  std::set<i32> numbers;
  for (Unit* u : {monster, near, far, fourth}) {
    const MonsterAiControl* c = AiGeneralGetControl(u);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->anValues[0], 6) << "the four-dancer dance";
    numbers.insert(c->anValues[2]);
    EXPECT_EQ(NextThink(u), 337) << "on the long beat";
  }
  EXPECT_EQ(numbers, (std::set<i32>{1, 2, 3, 4}));
  Unit* fifth = At(2, 1);
  Unit* sixth = At(2, 2);
  ASSERT_TRUE(fifth && sixth);
  Values(4, 0, 0);
  ThinkAt(far, 8);
  EXPECT_EQ(control->anValues[0], 2) << "six kin do not dance";
}

TEST_F(AiThinkDance, ADancerAwayFromItsPlaceNeverCasts) {
  for (u32 v = 1; v <= 20; ++v) {
    SeedSet(&monster->tSeed, v, 5);
    Values(6, 0, 1);
    ThinkAt(far, 8);
    EXPECT_NE(monster->dwMode, kSC) << "seed " << v;
    EXPECT_EQ(control->anValues[1], 0) << "no beat counted";
  }
}

// In the last figure the fourth dancer's cast point is (0, 0): its beat
// counts without a cast, while the third dancer casts on its beat.
TEST_F(AiThinkDance, TheFourthDancersLastBeatIsSilent) {
  struct Case {
    i32 dancer;
    u32 mode;
  } cases[] = {{4, kNeutral}, {3, kSC}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dancer);
    i32 px = 0, py = 0, cx = 0, cy = 0;
    ASSERT_TRUE(AiDanceSpot(12, c.dancer, &px, &py, &cx, &cy));
    Unit* target = At(-px, -py);
    ASSERT_NE(target, nullptr) << "a target whose figure puts the dancer on its square";
    Values(12, 0, c.dancer);
    ThinkAt(target, 10);
    EXPECT_EQ(monster->dwMode, c.mode);
    EXPECT_EQ(control->anValues[1], 1) << "one beat";
  }
}

}  // namespace
