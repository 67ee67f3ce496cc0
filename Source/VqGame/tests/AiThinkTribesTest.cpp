// The thinks of monsters that work together: the summoner that stops once its
// calls are spent, the minion that walks to its leader or drops a fallen one,
// the choice of the nearer leader, the skirmisher's orders by id and type,
// and the shaman healing the most wounded of its tribe.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "AiKit.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqGame/Ai/AiThinkTribes.h"

namespace {

constexpr u32 kNeutral = 1, kWalk = 2, kA1 = 4, kS2 = 9;

class AiThinkTribes : public srvtest::AiThinkKit {
 protected:
  void SetUp() override {
    AiThinkKit::SetUp();
    if (HasFatalFailure()) return;
    Blank();
    for (i32 i = 0; i < 4; ++i) {
      MonStatsRecord* r = DataTablesGetMonStatsRecord(492 + i);
      ASSERT_NE(r, nullptr);
      kept[i] = std::make_unique<srvtest::Keep<MonStatsRecord>>(r);
      for (auto& aip : r->nAiParam)
        for (i16& v : aip) v = 0;
    }
  }
  void TearDown() override {
    for (auto& k : kept) k.reset();
    AiThinkKit::TearDown();
  }
  // Aip `index` of tribe class 492 + n on every difficulty.
  static void TribeAip(i32 n, i32 index, i32 value) {
    for (i16& v : DataTablesGetMonStatsRecord(492 + n)->nAiParam[index - 1]) v = static_cast<i16>(value);
  }
  // Every husk belongs to the family.
  void Family(i32 family) { row->wBaseId = static_cast<u16>(family); }
  void Skill(i32 slot) {
    row->wSkill[slot - 1] = static_cast<u16>(KitSkill());
    row->nSkillMode[slot - 1] = kS2;
  }
  void RunThink(AiThinkFn think, Unit* target, i32 distance, bool inReach) {
    Neutral(monster);
    MonsterAiThinkContext c = Context(target, distance, inReach);
    think(m_game, monster, &c);
  }
  std::array<std::unique_ptr<srvtest::Keep<MonStatsRecord>>, 4> kept;
};

TEST_F(AiThinkTribes, TheSummonerCallsUntilItsCallsAreSpent) {
  Family(453);
  Skill(1);
  Aip(1, 2);  // calls
  Aip(2, 9);  // wait, and the kin it wants about
  Aip(3, 40);
  Aip(4, 20);
  m_game->nFrame = 500;
  struct Case {
    const char* what;
    i32 value1, value2;  // next call's frame, calls made
    i32 distance;
    i32 aip1;
    u32 mode;
    i32 nextThink;  // -1: no think
    i32 value1After, value2After;
  } cases[] = {
      {"it calls on the target", 0, 0, 8, 2, kS2, -2, 540, 1},
      {"before its frame it waits", 501, 1, 8, 2, kNeutral, 9, 501, 1},
      {"too far it waits", 0, 1, 21, 2, kNeutral, 9, 0, 1},
      {"its calls are spent: no think", 0, 2, 8, 2, kNeutral, -1, 0, 2},
      {"with no calls at all it never thinks", 0, 0, 8, 0, kNeutral, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Aip(1, c.aip1);
    Values(c.value1, c.value2, 0);
    RunThink(&AiThinkTribeSummoner, far, c.distance, false);
    EXPECT_EQ(monster->dwMode, c.mode);
    if (c.nextThink != -2) {
      EXPECT_EQ(NextThink(monster), c.nextThink);
    }
    EXPECT_EQ(control->anValues[0], c.value1After);
    EXPECT_EQ(control->anValues[1], c.value2After);
  }
  // With as many kin about as it wants it only waits.
  Aip(1, 2);
  Aip(2, 1);
  Values(0, 0, 0);
  RunThink(&AiThinkTribeSummoner, far, 8, false);
  EXPECT_EQ(monster->dwMode, kNeutral) << "the two targets are kin of its own family";
  EXPECT_EQ(control->anValues[1], 0);
}

TEST_F(AiThinkTribes, AMinionWalksToItsLeaderAndDropsAFallenOne) {
  Family(492);
  Unit* leader = At(6, 0);
  ASSERT_NE(leader, nullptr);
  TribeAip(1, 1, 3);  // the leader's reach
  AiAssignNoLeader(m_game, leader, nullptr);
  struct Case {
    const char* what;
    i32 reach;
    bool leaderDead;
    bool withSkill;
    u32 mode;
    i32 value1After;  // -1, or 0 for the leader's id
  } cases[] = {
      {"beyond the reach it walks to the leader", 3, false, false, kWalk, 0},
      {"within reach it casts on the leader", 7, false, true, kS2, 0},
      {"a fallen leader is dropped", 3, true, false, kNeutral, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TribeAip(1, 1, c.reach);
    leader->dwMode = c.leaderDead ? 12 : kNeutral;
    row->wSkill[0] = 0xFFFF;
    if (c.withSkill) Skill(1);
    Values(static_cast<i32>(leader->dwUnitId), 0, 0);
    RunThink(&AiThinkTribeMinion, nullptr, 0, false);
    EXPECT_EQ(monster->dwMode, c.mode);
    if (c.mode == kWalk) {
      EXPECT_EQ(PathGetTargetUnit(static_cast<const UnitPath*>(monster->hPath)), leader);
    }
    EXPECT_EQ(control->anValues[0], c.value1After < 0 ? -1 : static_cast<i32>(leader->dwUnitId));
  }
  leader->dwMode = kNeutral;
}

TEST_F(AiThinkTribes, TheNearerLeaderIsKept) {
  Unit* a = At(2, 2);
  Unit* b = At(5, 5);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const auto id = [](Unit* u) { return u ? static_cast<i32>(u->dwUnitId) : -1; };
  struct Case {
    const char* what;
    Unit* current;
    Unit* candidate;
    Unit* kept;
  } cases[] = {
      {"a nearer candidate replaces the leader", b, a, a},
      {"a farther one does not", a, b, a},
      {"no leader: the candidate", nullptr, b, b},
      {"no candidate keeps the leader", a, nullptr, a},
      {"neither", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Values(id(c.current), 0, 0);
    AiSetNearerLeader(m_game, monster, c.candidate);
    EXPECT_EQ(control->anValues[0], id(c.kept));
  }
  // The free-leader search finds a leader of the family without one of its own.
  Family(492);
  AiAssignNoLeader(m_game, a, nullptr);
  AiGeneralSetValue(b, 1, static_cast<i32>(a->dwUnitId));
  AiGeneralSetValue(near, 1, static_cast<i32>(a->dwUnitId));
  AiGeneralSetValue(far, 1, static_cast<i32>(a->dwUnitId));
  AiTribeSearch s;
  s.nLimitSquared = 10 * 10;
  AiTaticsScanRoomUnits(m_game, monster, &s.base, &AiFindFreeTribeMemberCallback);
  EXPECT_EQ(s.pFound, a);
  s = AiTribeSearch{};
  s.nLimitSquared = 2 * 2;
  AiTaticsScanRoomUnits(m_game, monster, &s.base, &AiFindFreeTribeMemberCallback);
  EXPECT_EQ(s.pFound, nullptr) << "beyond the limit";
}

TEST_F(AiThinkTribes, TheSkirmisherObeysOrdersNamingAUnitByIdThenType) {
  struct Case {
    const char* what;
    u32 command;
    bool unitExists;
    u32 mode;
  } cases[] = {
      {"attack the named unit", 1, true, kA1},
      {"walk to the named unit", 14, true, kWalk},
      {"an order for a missing unit is dropped", 1, false, kNeutral},
      {"another order is dropped", 2, true, kNeutral},
  };
  Aip(1, 100);  // without a phase it would wander off
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AiGeneralRemoveAllCommands(m_game, monster);
    AiCommand rec{};
    rec.dwId = c.command;
    rec.adwParams[0] = c.unitExists ? far->dwUnitId : 0x7FFFFFF0u;
    rec.adwParams[1] = UNIT_MONSTER;
    AiGeneralPushCommand(m_game, monster, &rec);
    Values(2, 3, 0);
    // No target of its own: only the order can move it.
    RunThink(&AiThinkCommandedSkirmisher, nullptr, 0, false);
    EXPECT_EQ(monster->dwMode, c.mode);
    EXPECT_EQ(AiGeneralGetCurrentCommand(monster), nullptr) << "every order is used once";
    if (c.mode != kNeutral) {
      EXPECT_EQ(PathGetTargetUnit(static_cast<const UnitPath*>(monster->hPath)), far);
      EXPECT_EQ(control->anValues[0], 0);
      EXPECT_EQ(control->anValues[1], 0);
    }
  }
}

TEST_F(AiThinkTribes, TheShamanHealsTheMostWoundedOfItsTribe) {
  Family(453);
  Skill(2);
  Aip(2, 100);  // always heals one it finds
  Aip(6, 0);
  LifePercent(near, 90);
  LifePercent(far, 30);
  RunThink(&AiThinkTribeShaman, far, 8, false);
  EXPECT_EQ(monster->dwMode, kS2);
  EXPECT_EQ(PathGetTargetUnit(static_cast<const UnitPath*>(monster->hPath)), far);
  // Nobody below half life: no heal, and with kin about it keeps its distance.
  LifePercent(far, 60);
  Aip(4, 3);
  Aip(5, 1);
  RunThink(&AiThinkTribeShaman, far, 8, false);
  EXPECT_EQ(monster->dwMode, kWalk) << "beyond aip4 + aip5 it walks to the target";
  LifePercent(far, 100);
  LifePercent(near, 100);
}

TEST_F(AiThinkTribes, CastersAndBoundMonstersTakeAFreeLeaderNearby) {
  Family(492);
  Unit* leader = At(4, 0);
  ASSERT_NE(leader, nullptr);
  AiAssignNoLeader(m_game, leader, nullptr);
  AiGeneralSetValue(near, 1, static_cast<i32>(leader->dwUnitId));
  AiGeneralSetValue(far, 1, static_cast<i32>(leader->dwUnitId));
  // Without an owner the bound monster adopts the free leader and waits aip1.
  Aip(1, 6);
  Values(-1, 0, 0);
  RunThink(&AiThinkOwnerBound, far, 8, false);
  EXPECT_EQ(control->anValues[0], static_cast<i32>(leader->dwUnitId));
  EXPECT_EQ(NextThink(monster), 6);
  // The caster looks within aip1 squares: 3 is too short for a leader 4 off.
  Aip(1, 3);
  Skill(1);
  struct Case {
    const char* what;
    i32 aip2, aip3;
    bool inReach;
    u32 mode;
    i32 nextThink;
  } cases[] = {
      {"in reach it casts on aip3", 0, 100, true, kS2, -2},
      {"else it strikes on aip2", 100, 0, true, kA1, -2},
      {"else it waits aip4", 0, 0, true, kNeutral, 9},
      {"out of reach it walks in", 0, 0, false, kWalk, -2},
  };
  Aip(4, 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Aip(2, c.aip2);
    Aip(3, c.aip3);
    Values(-1, 0, 0);
    RunThink(&AiThinkTribeCaster, c.inReach ? near : far, c.inReach ? 0 : 8, c.inReach);
    EXPECT_EQ(monster->dwMode, c.mode);
    if (c.nextThink != -2) {
      EXPECT_EQ(NextThink(monster), c.nextThink);
    }
    EXPECT_EQ(control->anValues[0], -1) << "no leader within aip1";
  }
}

}  // namespace
