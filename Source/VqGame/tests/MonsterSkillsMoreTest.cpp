// More monster rows: what a thorny defender returns, the timed missile's
// frames by distance, and the grab: held and released, a weak holder dying
// at its release, and no owner link left naming a removed unit.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MissileKit.h"

#include "VqCommon/DATATBLS/MonStats.h"
#include "VqGame/Ai/AiGeneral.h"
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

namespace {

// A monster kind of the kit, its row kept and put back.
struct KeptKind {
  MonStatsRecord* row;
  srvtest::Keep<MonStatsRecord> keep;
  explicit KeptKind(Unit* u) : row(DataTablesGetMonStatsRecord(u->dwClassId)), keep(row) {}
};

}  // namespace

// The transform's walk along "NextInClass": n links on, the family below
// one, and never more links than the table has rows, even round a loop.
TEST_F(MonsterSkillsMore, TheClassChainWalkEndsWithinTheTable) {
  Lines({"new M monster 0"});
  KeptKind kind(U("M"));
  const i32 self = static_cast<i32>(U("M")->dwClassId);
  kind.row->wBaseId = 7;
  kind.row->wNextInClass = static_cast<u16>(self);  // a loop of one
  const struct {
    i32 row, steps, result;
  } cases[] = {{self, 0, 7}, {self, -3, 7}, {self, 1, self}, {self, INT32_MAX, self}, {-1, 2, -1}, {1 << 20, 1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << " " << c.steps);
    EXPECT_EQ(SkillsNextInClass(c.row, c.steps), c.result);
  }
}

// Where the transform is refused (another family, a roll below calc1, or
// the state already there) the target is cursed for "auralencalc" frames;
// a dead target refuses the row.
TEST_F(MonsterSkillsMore, AnyOtherTargetIsCursedInsteadOfChanged) {
  constexpr i32 kState = 15;
  Lines({"new P player 0", "new M monster 0", "skill P 180 1"});
  Unit* p = U("P");
  Unit* m = U("M");
  ASSERT_TRUE(m_session->World().MoveTo(m, UnitGetX(p) + 2, UnitGetY(p)));
  PathSetTargetUnit(static_cast<UnitPath*>(p->hPath), m);
  SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<SkillsRecord> keep(row);
  KeptKind kind(m);
  row->nAuratargetstate = kState;
  row->nAuralencalc = ParamReading(p, kSkill, &row->nParam1);
  row->nCalc1 = row->nAuralencalc;
  row->nParam1 = 100;  // 100 frames, and a roll that is always below calc1
  row->nAurastat1 = -1;
  const struct {
    const char* name;
    i32 family;
    bool dead;
    i32 result;
    bool cursed;
  } cases[] = {{"another family", 1, false, 1, true}, {"the roll", 453, false, 1, true}, {"dead", 1, true, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kind.row->wBaseId = static_cast<u16>(c.family);
    UnitSetState(m, kState, 0);
    if (StatList* old = StatsGetListWithState(m, kState)) {
      StatsRemoveListFromUnit(m, old);
      StatsListFree(old);
    }
    const u32 mode = m->dwMode, classId = m->dwClassId;
    if (c.dead) m->dwMode = 12;
    EXPECT_EQ(SrvDoTransformOrCurse(Game(), p, kSkill, 1), c.result);
    EXPECT_EQ(UnitHasState(m, kState) != 0, c.cursed);
    if (c.cursed) {
      StatList* list = StatsGetListWithState(m, kState);
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(StatsListGetExpireFrame(list), Game()->nFrame + 100);
    }
    EXPECT_EQ(m->dwClassId, classId) << "not changed";
    m->dwMode = mode;
  }
}

// Every corpse within the row's radius is set off (and so used up); one
// beyond it and the living are left.
TEST_F(MonsterSkillsMore, CorpsesAroundAreSetOffWithinTheRadius) {
  Lines({"new B monster 0", "new C monster 0", "new F monster 0", "new L monster 0", "skill B 180 1"});
  Unit* b = U("B");
  SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<SkillsRecord> keep(row);
  row->nParam5 = 3;
  row->nParam6 = 1;  // 4 at level 2
  const struct {
    const char* name;
    i32 dx;
    bool corpse, used;
  } cases[] = {{"C", 2, true, true}, {"F", 9, true, false}, {"L", 1, false, false}};
  std::vector<std::unique_ptr<srvtest::Keep<u32>>> flags;
  for (const auto& c : cases) {
    Unit* u = U(c.name);
    ASSERT_TRUE(m_session->World().MoveTo(u, UnitGetX(b) + c.dx, UnitGetY(b) + 1));
    MonStats2Record* m2 = DataTablesGetMonStats2Record(u->dwClassId);
    ASSERT_NE(m2, nullptr);
    flags.push_back(std::make_unique<srvtest::Keep<u32>>(&m2->dwFlags));
    m2->dwFlags = (m2->dwFlags | MONSTATS2_CORPSESEL) & ~MONSTATS2_DEADCOL;
    if (c.corpse) u->dwMode = 12;
  }
  EXPECT_EQ(SrvDoExplodeCorpsesAround(Game(), b, kSkill, 2), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnitHasState(U(c.name), 104) != 0, c.used);
  }
}

// The leader's order reaches each follower as an attack command on the
// target until now + calc1 (at least one frame); a unit without a target
// gives none.
TEST_F(MonsterSkillsMore, AnOrderToAttackReachesEveryFollower) {
  Lines({"new P player 0", "new L monster 0", "new F monster 0", "new G monster 0", "skill L 180 1"});
  Unit* leader = U("L");
  SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<SkillsRecord> keep(row);
  row->nCalc1 = ParamReading(leader, kSkill, &row->nParam1);
  AiGeneralSetOwner(Game(), leader, leader->dwUnitId, UNIT_MONSTER, 1, 0);
  for (const char* f : {"F", "G"}) {
    AiGeneralSetOwner(Game(), U(f), leader->dwUnitId, UNIT_MONSTER, 0, 0);
    AiGeneralAddFollower(Game(), leader, U(f));
  }
  PathSetTargetUnit(static_cast<UnitPath*>(leader->hPath), nullptr);
  EXPECT_EQ(SrvDoOrderAttack(Game(), leader, kSkill, 1), 0) << "no target";
  PathSetTargetUnit(static_cast<UnitPath*>(leader->hPath), U("P"));
  for (const auto& [frames, expiry] : {std::pair{40, 40}, std::pair{0, 1}}) {
    SCOPED_TRACE(frames);
    row->nParam1 = frames;
    ASSERT_EQ(SrvDoOrderAttack(Game(), leader, kSkill, 1), 1);
    for (const char* f : {"F", "G"}) {
      SCOPED_TRACE(f);
      // The commands make a ring.
      const AiCommand* order = nullptr;
      const AiCommand* first = AiGeneralGetFirstCommand(U(f));
      for (const AiCommand* a = first; a && !order; a = a->pNext == first ? nullptr : a->pNext)
        if (a->dwId == 1 && a->adwParams[2] == static_cast<u32>(Game()->nFrame + expiry)) order = a;
      ASSERT_NE(order, nullptr);
      EXPECT_EQ(order->adwParams[0], static_cast<u32>(UNIT_PLAYER));
      EXPECT_EQ(order->adwParams[1], U("P")->dwUnitId);
    }
  }
}

// A monster with an AI owner marks the target corpse searched and sends a
// missile out of it in its owner's name; one without an owner refuses.
TEST_F(MonsterSkillsMore, ACorpseMissileGoesOutInTheOwnersName) {
  Lines({"new O monster 0", "new M monster 0", "new C monster 0", "skill M 180 1"});
  Unit* m = U("M");
  Unit* c = U("C");
  ASSERT_TRUE(m_session->World().MoveTo(c, UnitGetX(m) + 2, UnitGetY(m)));
  c->dwMode = 12;
  SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<SkillsRecord> keep(row);
  row->nSrvmissile = 1;  // any missile row but the first
  PathSetTargetUnit(static_cast<UnitPath*>(m->hPath), c);
  EXPECT_EQ(SrvStCorpseMissileFromOwner(Game(), m, kSkill, 1), 0) << "no owner";
  EXPECT_FALSE(UnitHasState(c, 118));
  AiGeneralSetOwner(Game(), m, U("O")->dwUnitId, UNIT_MONSTER, 0, 0);
  const auto owned = [this](Unit* owner) {
    i32 n = 0;
    Unit** table = SUnitGetTable(Game(), UNIT_MISSILE);
    for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
      for (Unit* u = table[b]; u; u = SUnitGetNextInHash(u)) n += u->dwOwnerId == owner->dwUnitId;
    return n;
  };
  const i32 before = owned(U("O"));
  ASSERT_EQ(SrvStCorpseMissileFromOwner(Game(), m, kSkill, 1), 1);
  EXPECT_TRUE(UnitHasState(c, 118));
  EXPECT_EQ(owned(U("O")), before + 1);
}
