// More monster rows: what a thorny defender returns, the timed missile's
// frames by distance, and the grab: held and released, a weak holder dying
// at its release, and no owner link left naming a removed unit.
#include <string>

#include "MissileKit.h"

#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqGame/SKILLS/SkillMonst.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

using namespace missiletest;

using MonsterSkillsMore = MissileKit;

constexpr i32 kSkill = 180;

// Stat 131 returns its share, cut to (p + 4) / 8 against a player.
TEST_F(MonsterSkillsMore, ThornsReturnTheirShareAndAnEighthToPlayers) {
  Lines({"new P player 0", "new M monster 0"});
  const struct {
    const char* attacker;
    i32 thorns, percent;
  } cases[] = {{"P", 40, 5}, {"M", 40, 40}, {"P", 4, 1}, {"P", 3, 0}, {"M", 0, 0}, {"P", -10, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.attacker << " " << c.thorns);
    EXPECT_EQ(SkillsReflectedPercent(U(c.attacker), c.thorns), c.percent);
  }
  // A player striking a thorny monster loses life; without thorns nothing.
  Unit* p = U("P");
  Unit* m = U("M");
  Lines({"stat P 7 1000000", "stat P 6 1000000"});
  for (i32 thorns : {0, 40}) {
    SCOPED_TRACE(thorns);
    StatsSetUnitStat(m, 131, thorns, 0);
    const i32 before = StatsGetUnitStat(p, 6, 0);
    DamageRecord hit{};
    hit.wResultFlags = DMG_RESULT_HIT;
    hit.nDam = 1000 << 8;
    SkillsReflectMeleeDamage(Game(), p, m, &hit);
    const i32 lost = before - StatsGetUnitStat(p, 6, 0);
    if (thorns == 0) EXPECT_EQ(lost, 0);
    else EXPECT_GT(lost, 0);
    EXPECT_LE(lost, 50 << 8) << "at most 5 of every 100";
  }
}

// Distance 12 with a 24-frame missile: 24 frames; distance 4: 16.
TEST_F(MonsterSkillsMore, ATimedMissilesFramesFollowTheDistance) {
  const struct {
    i32 distance, frames, result;
  } cases[] = {{12, 24, 24}, {4, 24, 16}, {10, 24, 20}, {9, 24, 21}, {0, 24, 13}, {1, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(SkillsTimedMissileFrames(c.distance, c.frames), c.result) << c.distance << " " << c.frames;
}

// The holder grabs and holds both ways; the release clears both links, and a
// holder below a tenth of its life dies at it. Only the listed families
// take part.
TEST_F(MonsterSkillsMore, AGrabHoldsBothWaysAndAWeakHolderDiesAtRelease) {
  for (bool weak : {false, true}) {
    SCOPED_TRACE(weak);
    const std::string hn = weak ? "H2" : "H1", vn = weak ? "V2" : "V1";
    Lines({"new " + hn + " monster 0", "new " + vn + " monster 1"});
    Unit* h = U(hn);
    Unit* v = U(vn);
    ASSERT_NE(h->dwClassId, v->dwClassId) << "two monster rows";
    MonStatsRecord* hr = DataTablesGetMonStatsRecord(h->dwClassId);
    MonStatsRecord* vr = DataTablesGetMonStatsRecord(v->dwClassId);
    srvtest::Keep<u16> hb(&hr->wBaseId), vb(&vr->wBaseId);
    hr->wBaseId = 492;
    vr->wBaseId = 441;
    EXPECT_FALSE(SkillsCanGrab(v, h)) << "the held does not hold";
    ASSERT_EQ(SkillsGrabUnit(Game(), h, v, kSkill, 1), 1);
    EXPECT_EQ(h->dwOwnerId, v->dwUnitId);
    EXPECT_EQ(v->dwOwnerId, h->dwUnitId);
    StatsSetUnitStat(h, 7, 1000 << 8, 0);
    StatsSetUnitStat(h, 6, (weak ? 90 : 500) << 8, 0);
    EXPECT_EQ(SkillsReleaseUnit(Game(), h, v), 1);
    EXPECT_FALSE(UnitHasState(h, 143));
    EXPECT_EQ(h->dwFlagsEx & UNIT_FLAGEX_HAS_OWNER, 0u);
    EXPECT_EQ(v->dwFlagsEx & UNIT_FLAGEX_HAS_OWNER, 0u);
    EXPECT_EQ(SUnitIsDead(h) != 0, weak);
    if (!weak) EXPECT_EQ(h->dwFlags & 0xEu, 0xEu) << "targetable again";
  }
}

// A held unit removed from the game takes the holder's link with it.
TEST_F(MonsterSkillsMore, RemovingAHeldUnitClearsTheHoldersLink) {
  Lines({"new H monster 0", "new V monster 1"});
  Unit* h = U("H");
  Unit* v = U("V");
  ASSERT_NE(h->dwClassId, v->dwClassId) << "two monster rows";
  MonStatsRecord* hr = DataTablesGetMonStatsRecord(h->dwClassId);
  MonStatsRecord* vr = DataTablesGetMonStatsRecord(v->dwClassId);
  srvtest::Keep<u16> hb(&hr->wBaseId), vb(&vr->wBaseId);
  hr->wBaseId = 492;
  vr->wBaseId = 435;
  ASSERT_TRUE(SkillsCanGrab(h, v));
  ASSERT_EQ(SkillsGrabUnit(Game(), h, v, kSkill, 1), 1);
  EXPECT_TRUE(UnitHasState(h, 143));
  EXPECT_EQ(h->dwOwnerId, v->dwUnitId);
  EXPECT_EQ(v->dwOwnerId, h->dwUnitId);
  EXPECT_EQ(h->dwFlags & 0xEu, 0u) << "the holder cannot be targeted";
  SUnitRemove(Game(), v);
  EXPECT_EQ(h->dwFlagsEx & UNIT_FLAGEX_HAS_OWNER, 0u);
  EXPECT_FALSE(UnitHasState(h, 143));
}

// The corpse search finds a selectable corpse hostile to the searcher: none
// while the monster lives, one once it lies dead, none for an ally of it.
TEST_F(MonsterSkillsMore, TheCorpseSearchFindsOnlyHostileCorpses) {
  Lines({"new P player 0", "new C monster 0", "new A monster 0"});
  Unit* p = U("P");
  Unit* c = U("C");
  ASSERT_TRUE(m_session->World().MoveTo(c, UnitGetX(p) + 3, UnitGetY(p)));
  ASSERT_TRUE(m_session->World().MoveTo(U("A"), UnitGetX(p) + 1, UnitGetY(p) + 2));
  MonStats2Record* m2 = DataTablesGetMonStats2Record(c->dwClassId);
  ASSERT_NE(m2, nullptr);
  srvtest::Keep<u32> flags(&m2->dwFlags);
  m2->dwFlags = (m2->dwFlags | MONSTATS2_CORPSESEL) & ~MONSTATS2_DEADCOL;
  EXPECT_EQ(SkillsFindHostileCorpse(Game(), p, 10), nullptr) << "alive";
  c->dwMode = 12;
  EXPECT_EQ(SkillsFindHostileCorpse(Game(), p, 10), c);
  EXPECT_EQ(SkillsFindHostileCorpse(Game(), p, 1), nullptr) << "out of reach";
  EXPECT_EQ(SkillsFindHostileCorpse(Game(), U("A"), 10), nullptr) << "a fellow monster's corpse";
}

// A living monster takes the rebirth mark once; the dead, families 546 and
// 551 and a monster already marked do not.
TEST_F(MonsterSkillsMore, TheRebirthMarkGoesOnceOnALivingMonster) {
  Lines({"new M monster 0", "new T monster 0"});
  Unit* m = U("M");
  Unit* t = U("T");
  PathSetTargetUnit(static_cast<UnitPath*>(m->hPath), t);
  MonStatsRecord* row = DataTablesGetMonStatsRecord(t->dwClassId);
  srvtest::Keep<u16> base(&row->wBaseId);
  for (u16 family : {u16{546}, u16{551}}) {
    row->wBaseId = family;
    EXPECT_FALSE(SkillsCanMarkForRebirth(Game(), t)) << family;
  }
  row->wBaseId = 7;
  EXPECT_TRUE(SkillsCanMarkForRebirth(Game(), t));
  EXPECT_EQ(SrvDoMarkForRebirth(Game(), m, kSkill, 1), 1);
  EXPECT_TRUE(UnitHasState(t, 110));
  EXPECT_EQ(SrvDoMarkForRebirth(Game(), m, kSkill, 1), 0) << "marked already";
  t->dwMode = 12;
  UnitSetState(t, 110, 0);
  EXPECT_FALSE(SkillsCanMarkForRebirth(Game(), t)) << "dead";
}

}  // namespace
