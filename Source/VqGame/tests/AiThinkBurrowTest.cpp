// The burrowing monsters: diving and coming up again with their marks and
// footprint, a taken square that keeps a diver down, the burrower that never
// dives near its target or beside a leader, the ambusher that surfaces after
// long enough under ground, and a diver whose AI is no longer a burrowing one.
#include <gtest/gtest.h>

#include "AiKit.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/Ai/AiThinkBurrow.h"

namespace {

constexpr u32 kS2 = 9;
constexpr u32 kReachable = 0x2 | 0x4 | 0x8;
// Another unit's block on the square (its own marks do not count).
constexpr u16 kFootprint = 256, kOther = 0x800;

class AiThinkBurrow : public srvtest::AiThinkKit {
 protected:
  void SetUp() override {
    AiThinkKit::SetUp();
    if (HasFatalFailure()) return;
    Blank();
  }
  u16 Footprint() const {
    return CollisionGetFlagsAt(UnitGetRoom(monster), UnitGetX(monster), UnitGetY(monster), kFootprint);
  }
};

TEST_F(AiThinkBurrow, ADiverLeavesNoMarkAndComesBackWhole) {
  ASSERT_NE(Footprint(), 0);
  AiSubmerge(m_game, monster);
  EXPECT_TRUE(AiIsSubmerged(monster));
  EXPECT_EQ(monster->dwFlags & kReachable, 0u);
  EXPECT_EQ(Footprint(), 0);
  EXPECT_EQ(NextThink(monster), 12);
  ASSERT_TRUE(AiEmerge(m_game, monster));
  EXPECT_FALSE(AiIsSubmerged(monster));
  EXPECT_EQ(monster->dwFlags & kReachable, kReachable);
  EXPECT_NE(Footprint(), 0);
  EXPECT_FALSE(AiEmerge(m_game, monster)) << "already up";
}

TEST_F(AiThinkBurrow, ATakenSquareKeepsTheDiverDown) {
  AiSubmerge(m_game, monster);
  GameRoom* room = UnitGetRoom(monster);
  CollisionAddSmallFootprint(room, UnitGetX(monster), UnitGetY(monster), 1, kOther);
  EXPECT_FALSE(AiEmerge(m_game, monster));
  EXPECT_TRUE(AiIsSubmerged(monster));
  EXPECT_EQ(monster->dwFlags & kReachable, 0u) << "no half-surfaced monster";
  CollisionRemoveSmallFootprint(room, UnitGetX(monster), UnitGetY(monster), 1, kOther);
  EXPECT_TRUE(AiEmerge(m_game, monster));
  // What its own moves under ground stamp on its square does not keep it down.
  AiSubmerge(m_game, monster);
  CollisionAddUnitFootprint(room, UnitGetX(monster), UnitGetY(monster), 1, kFootprint | 0x1000);
  EXPECT_TRUE(AiEmerge(m_game, monster));
}

TEST_F(AiThinkBurrow, TheBurrowerDivesOnlyFarAndAlone) {
  struct Case {
    const char* what;
    i32 squares;
    bool leader;
    bool dives;
  } cases[] = {
      {"12 squares off it stays up", 12, false, false},
      {"13 squares off it dives", 13, false, true},
      {"with a leader it stays up", 13, true, false},
  };
  // A target in the burrower's own room: one in another room far off is
  // walked toward instead.
  auto sameRoom = [&](i32 n) -> Unit* {
    const i32 dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : dirs) {
      Unit* u = At(d[0] * n, d[1] * n);
      if (u && UnitGetRoom(u) == UnitGetRoom(monster)) return u;
    }
    return nullptr;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* target = sameRoom(c.squares);
    ASSERT_NE(target, nullptr);
    if (c.leader) AiGeneralSetOwner(m_game, monster, near->dwUnitId, near->eType, 0, 0);
    i32 dived = 0;
    for (u32 v = 1; v <= 20; ++v) {
      SeedSet(&monster->tSeed, v * 104729u, 1);
      if (AiIsSubmerged(monster)) ASSERT_TRUE(AiEmerge(m_game, monster));
      Values(0, 0, 0);
      ThinkAsIs(&AiThinkBurrower, target, c.squares, false);
      dived += AiIsSubmerged(monster) ? 1 : 0;
    }
    if (c.dives) EXPECT_GT(dived, 0);
    else EXPECT_EQ(dived, 0);
    if (AiIsSubmerged(monster)) ASSERT_TRUE(AiEmerge(m_game, monster));
  }
}

TEST_F(AiThinkBurrow, TheAmbusherSurfacesAfterLongEnoughUnderGround) {
  const i32 skill = KitSkill();
  ASSERT_GE(skill, 0);
  row->wSkill[1] = static_cast<u16>(skill);
  row->nSkillMode[1] = static_cast<u8>(kS2);
  Aip(8, 2);
  AiSubmerge(m_game, monster);
  Values(0, 64, 1);
  ThinkAsIs(&AiThinkSubmergedAmbusher, far, 15, false);
  EXPECT_TRUE(AiIsSubmerged(monster)) << "64 thinks under ground";
  EXPECT_EQ(control->anValues[1], 65);
  EXPECT_EQ(NextThink(monster), 24);
  ThinkAsIs(&AiThinkSubmergedAmbusher, far, 25, false);
  EXPECT_TRUE(AiIsSubmerged(monster)) << "20 squares or more keeps it down";
  ThinkAsIs(&AiThinkSubmergedAmbusher, far, 15, false);
  EXPECT_FALSE(AiIsSubmerged(monster));
  EXPECT_EQ(monster->dwMode, kS2);
  EXPECT_EQ(control->anValues[2], 2);
}

// The husk's own row is no burrowing one: its next think brings it up first.
TEST_F(AiThinkBurrow, ADiverWhoseAiChangedComesUpFirst) {
  AiSubmerge(m_game, monster);
  ClearThinks(monster);
  MonsterAiThinkContext c;
  MonsterAIThinkTraced(m_game, monster, &c);
  EXPECT_FALSE(AiIsSubmerged(monster));
  EXPECT_EQ(monster->dwFlags & kReachable, kReachable);
}

// A burrower under ground with nobody to hunt comes up at its next think,
// and tries again 12 frames on while its square is taken.
TEST_F(AiThinkBurrow, ADiverWithoutPreyComesUp) {
  row->wAI = 23;
  MonsterAIAssign(m_game, monster, control, 0);
  GameRoom* room = UnitGetRoom(monster);
  const i32 mx = UnitGetX(monster), my = UnitGetY(monster);
  for (const bool taken : {true, false}) {
    SCOPED_TRACE(taken ? "square taken" : "square free");
    AiSubmerge(m_game, monster);
    Values(12, 0, 0);
    if (taken) CollisionAddSmallFootprint(room, mx, my, 1, kOther);
    MonsterAiThinkContext c;
    EXPECT_EQ(MonsterAIThinkTraced(m_game, monster, &c), AI_THINK_SKIPPED_SEARCH);
    EXPECT_EQ(c.pTarget, nullptr);
    EXPECT_EQ(AiIsSubmerged(monster) != 0, taken);
    if (taken) EXPECT_EQ(NextThink(monster), 12);
    if (taken) CollisionRemoveSmallFootprint(room, mx, my, 1, kOther);
  }
}

// A surfaced ambusher whose hand-over skill mode column reads death or dead:
// the skill is refused, so it dives alive, with a think that will bring it
// up again, instead of dying under ground.
TEST_F(AiThinkBurrow, ASkillModeOfDeathDoesNotKillTheAmbusher) {
  const i32 skill = KitSkill();
  ASSERT_GE(skill, 0);
  for (const u8 mode : {u8{0}, u8{12}}) {
    SCOPED_TRACE(static_cast<int>(mode));
    if (AiIsSubmerged(monster)) ASSERT_TRUE(AiEmerge(m_game, monster));
    row->wSkill[0] = static_cast<u16>(skill);
    row->nSkillMode[0] = mode;
    Neutral(monster);
    control->nState = 0;
    Values(0, 0, 2);
    ThinkAsIs(&AiHandOverSubmerge, far, 15, false);
    EXPECT_EQ(monster->dwMode, 1u);
    EXPECT_TRUE(AiIsSubmerged(monster));
    EXPECT_EQ(NextThink(monster), 12);
  }
}

// A dying monster does not go under ground, and no think is set to wake it.
TEST_F(AiThinkBurrow, ADyingMonsterDoesNotDive) {
  MonsterModeRequest r;
  MonsterModeFillRequest(&r, 0, monster, nullptr, 0, 0);
  ASSERT_TRUE(MonsterModeSet(m_game, &r));
  ClearThinks(monster);
  AiSubmerge(m_game, monster);
  EXPECT_EQ(NextThink(monster), -1);
  EXPECT_EQ(control->dwFlags & AI_FLAG_SUBMERGED, 0u);
}

}  // namespace
