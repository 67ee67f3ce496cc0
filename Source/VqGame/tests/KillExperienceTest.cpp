// Experience from kills: the credited player, the scaling by levels and
// ratio, the party share, the level cap, and experience given back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DamageKit.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqGame/PLAYER/Experience.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

class KillExperience : public srvtest::DamageKit {
 protected:
  u32 Exp(Unit* u) { return static_cast<u32>(Stat(u, STATS_EXPERIENCE)); }
};

TEST_F(KillExperience, TheAmountFollowsTheLevelDifference) {
  Unit* p = Player("P");
  struct Case {
    i32 exp, receiver, victim, amount;
  } cases[] = {
      {1000, 10, 10, 1000},   {1000, 15, 10, 1000},  {1000, 16, 10, 808},   {1000, 20, 10, 50},
      {1000, 40, 10, 50},     {1000, 10, 16, 878},   {1000, 10, 30, 19},    {1000, 30, 40, 750},
      {0, 10, 10, 1},         {-5, 10, 10, 1},       {0x7FFFFFFF, 1, 1, (0x7FFFFF >> 10) * 1024},
      {1000, 99, 1, 0},       {1000, 70, 70, 967},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.receiver) + " on " + std::to_string(c.victim));
    EXPECT_EQ(ExpCompute(c.exp, p, c.receiver, c.victim, Game()), c.amount);
  }
  // Stat 85 adds its percent.
  Set(p, STATS_EXPERIENCE_BONUS, 50);
  EXPECT_EQ(ExpCompute(1000, p, 10, 10, Game()), 1500);
}

TEST_F(KillExperience, AKillGivesItsWorthToTheKillerAndItsOwner) {
  Lines({"new P player 0", "new M monster 0", "new S monster 0", "new N monster 0", "stat N 13 0"});
  Unit* p = U("P");
  // Worth nothing: nothing.
  Lines({"kill P N"});
  EXPECT_EQ(Exp(p), 0u);
  Lines({"stat M 13 1000", "kill P M"});
  EXPECT_EQ(Exp(p), 1000u);
  // The kit's row 29 carries an op, so its total reads nothing: its own value.
  EXPECT_EQ(StatsGetUnitBaseStat(p, STATS_EXPERIENCE_GAINED, 0), 1000);
  // A monster the player owns earns for it.
  Unit* s = U("S");
  UnitSetOwnerTypeAndId(s, UNIT_PLAYER, p->dwUnitId);
  Lines({"new V monster 0", "stat V 13 500", "kill S V"});
  EXPECT_EQ(Exp(p), 1500u);
  EXPECT_EQ(ExpFindCreditPlayer(Game(), s, U("V")), p);
  // A victim with flag bit 26 gives nothing.
  Lines({"new W monster 0", "stat W 13 500"});
  U("W")->dwFlags |= 1u << 26;
  Lines({"kill P W"});
  EXPECT_EQ(Exp(p), 1500u);
}

TEST_F(KillExperience, ALevelGainedAndTheLevelCap) {
  Unit* p = Player("P");
  // 500 reach level 2.
  ExpGivePlayer(p, Game(), 1, 500);
  EXPECT_EQ(Stat(p, STATS_LEVEL), 2);
  const i32 max = static_cast<i32>(DataTablesGetMaxLevel(p->dwClassId));
  const u32 cap = DataTablesGetExperienceForLevel(p->dwClassId, max - 1);
  Set(p, STATS_LEVEL, max - 1);
  Set(p, STATS_EXPERIENCE, static_cast<i32>(cap - 10));
  ExpGivePlayer(p, Game(), max - 1, 1000000);
  EXPECT_EQ(Exp(p), cap);
  EXPECT_EQ(Stat(p, STATS_LEVEL), max);
  EXPECT_EQ(StatsGetUnitBaseStat(p, STATS_EXPERIENCE_GAINED, 0), 10);
  // At the maximum a kill is worth nothing, and the cap holds.
  EXPECT_EQ(ExpCompute(1000, p, max, 1, Game()), 0);
  ExpGivePlayer(p, Game(), max, 5);
  EXPECT_EQ(Exp(p), cap);
}

TEST_F(KillExperience, APartyNearTheVictimShares) {
  Lines({"new A player 0 town", "new B player 0 town", "new C player 0 town", "new V monster 0 town"});
  Unit* a = U("A");
  Unit* b = U("B");
  Unit* c = U("C");
  Unit* v = U("V");
  Set(a, STATS_LEVEL, 10);
  Set(b, STATS_LEVEL, 30);
  Set(c, STATS_LEVEL, 10);
  Set(v, STATS_LEVEL, 10);
  auto joins = [&](Unit* member) {
    ExpPartyShare share{};
    share.pVictim = v;
    ExpCollectPartyMember(Game(), member, &share);
    return share.nCount == 1;
  };
  // 80 squares (a squared distance of 6400) from the victim is near.
  struct Spot {
    i32 dx, dy;
    bool joins;
  } spots[] = {{80, 0, true}, {81, 0, false}, {0, 80, true}, {56, 56, true}, {57, 57, false}};
  const i32 vx = UnitGetX(v), vy = UnitGetY(v);
  for (const Spot& s : spots) {
    SCOPED_TRACE(std::to_string(s.dx) + "," + std::to_string(s.dy));
    ASSERT_TRUE(m_session->World().MoveTo(c, vx + s.dx, vy + s.dy));
    EXPECT_EQ(joins(c), s.joins);
  }
  // A dead member is out.
  ASSERT_TRUE(m_session->World().MoveTo(c, vx + 2, vy));
  SUnitSetMode(Game(), c, PLRMODE_DEAD);
  EXPECT_FALSE(joins(c));
  SUnitSetMode(Game(), c, PLRMODE_NEUTRAL);

  // Two members near the victim, levels 10 and 30, share 1000 + 1000 x 89
  // / 256 by level.
  ExpPartyShare share{};
  share.pVictim = v;
  ExpCollectPartyMember(Game(), a, &share);
  ExpCollectPartyMember(Game(), b, &share);
  ASSERT_EQ(share.nCount, 2);
  ExpApplyPartyShare(Game(), a, 10, &share, 1000, 10);
  const i64 total = 1000 + 1000 * 89 / 256;
  EXPECT_EQ(Exp(a), static_cast<u32>(ExpCompute(static_cast<i32>(10 * total / 40), a, 10, 10, Game())));
  EXPECT_EQ(Exp(b), static_cast<u32>(ExpCompute(static_cast<i32>(30 * total / 40), b, 30, 10, Game())));
  EXPECT_GT(Exp(a), 0u);
  // One member alone takes the unshared amount; a party of the player far
  // from the kill shares nothing.
  ExpPartyShare one{};
  one.pVictim = v;
  ExpCollectPartyMember(Game(), c, &one);
  ExpApplyPartyShare(Game(), c, 10, &one, 1000, 10);
  EXPECT_EQ(Exp(c), 1000u);
  ASSERT_TRUE(m_session->World().MoveTo(c, vx + 81, vy));
  ExpSharePartyExp(c, 1000, Game(), v, 10, 10);
  EXPECT_EQ(Exp(c), 1000u);
  ExpSharePartyExp(c, 1000, Game(), nullptr, 10, 10);
  EXPECT_EQ(Exp(c), 2000u);
}

TEST_F(KillExperience, ANinthMemberGetsNothing) {
  Lines({"new A player 0", "new V monster 0"});
  ExpPartyShare share{};
  share.pVictim = U("V");
  for (i32 i = 0; i < EXP_PARTY_MAX + 1; ++i) ExpCollectPartyMember(Game(), U("A"), &share);
  EXPECT_EQ(share.nCount, EXP_PARTY_MAX);
}

TEST_F(KillExperience, ExperienceGivenBackIsUnscaled) {
  Unit* p = Player("P");
  Set(p, STATS_LEVEL, 50);
  ExpGiveBack(Game(), p, 1234);
  EXPECT_EQ(Exp(p), 1234u);
  // Raising to a level gives what reaches its start.
  Unit* q = Player("Q");
  ExpRaiseToLevel(Game(), q, 5);
  EXPECT_EQ(Exp(q), DataTablesGetExperienceForLevel(q->dwClassId, 4));
  EXPECT_EQ(Stat(q, STATS_LEVEL), 5);
}

}  // namespace
