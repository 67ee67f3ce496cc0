// The amazon's rows: strikes counted from the units around, the fan's
// flagged and plain missiles, the chain that ends on its last strike, the
// strike that brings no weapon damage and the weapon missile's fields.
#include "MissileKit.h"

#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include <tuple>

#include "VqGame/SKILLS/SkillAma.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

using namespace missiletest;

class AmazonSkills : public MissileKit {
 protected:
  static constexpr i32 kSkill = 180;
  SkillsRecord* Skill180() {
    SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
    EXPECT_NE(row, nullptr);
    return row;
  }
  // Monsters N1..Nn (at most 8) on the squares next to the caster.
  void Around(Unit* caster, i32 n) {
    static constexpr i32 kRing[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (i32 i = 1; i <= n && i <= 8; ++i) {
      const std::string name = "N" + std::to_string(i);
      Lines({"new " + name + " monster 0"});
      ASSERT_TRUE(m_session->World().MoveTo(U(name), UnitGetX(caster) + 2 * kRing[i - 1][0],
                                            UnitGetY(caster) + 2 * kRing[i - 1][1]));
    }
  }
  static void Clear(KGAMEDATA* game, const std::vector<Unit*>& missiles) {
    for (Unit* m : missiles) SUnitRemove(game, m);
  }
};

// The units around give the strikes, held between "calc3" and "calc1"; a
// "calc3" above "calc1" gives "calc1" always.
TEST_F(AmazonSkills, RangedStrikesAreCountedBetweenTheirBounds) {
  const struct {
    i32 units, lo, hi, strikes;
  } cases[] = {{7, 2, 5, 5}, {1, 2, 5, 2}, {1, 8, 5, 5}, {7, 8, 5, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units * 100 + c.lo * 10 + c.hi);
    Open({});
    Lines({"new C monster 0", "skill C 180 1"});
    Unit* caster = U("C");
    SUnitSetAlignment(caster, 2, 0);  // on the players' side: the monsters around are its foes
    Around(caster, c.units);
    SkillsRecord* row = Skill180();
    ASSERT_NE(row, nullptr);
    srvtest::Keep<i32> c1(&row->nCalc1), c3(&row->nCalc3), rr(&row->nAurarangecalc), p1(&row->nParam1),
        p3(&row->nParam3), p2(&row->nParam2), p5(&row->nParam5);
    row->nParam2 = row->nParam5 = 0;
    row->nCalc1 = ParamReading(caster, kSkill, &row->nParam1);
    row->nCalc3 = ParamReading(caster, kSkill, &row->nParam3);
    row->nParam1 = c.hi;
    row->nParam3 = c.lo;
    row->nAurarangecalc = ParamReading(caster, kSkill, &row->nParam1);  // the range reads as the top: enough
    Skill* used = UseSkill(caster, kSkill);
    ASSERT_EQ(SrvStCountRangedTargets(Game(), caster, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetSkillVar1(used), c.strikes);
    EXPECT_EQ(SkillsGetSkillVar3(used), static_cast<i32>(U("N1")->dwUnitId)) << "the lowest id starts";
  }
}

// n 5 with m 3: one flagged, three plain, one flagged, fanned across the
// cast line; a point on the caster itself aims every one at that point.
TEST_F(AmazonSkills, AFanFlagsItsOuterMissiles) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  SkillsRecord* row = Skill180();
  ASSERT_NE(row, nullptr);
  srvtest::Keep<i16> a(&row->nSrvmissilea), b(&row->nSrvmissileb);
  srvtest::Keep<i32> c1(&row->nCalc1), c3(&row->nCalc3), p1(&row->nParam1), p3(&row->nParam3), p2(&row->nParam2),
      p5(&row->nParam5);
  row->nSrvmissilea = static_cast<i16>(Row("arrow"));
  row->nSrvmissileb = -1;
  row->nParam2 = row->nParam5 = 0;
  row->nCalc1 = ParamReading(p, kSkill, &row->nParam1);
  row->nCalc3 = ParamReading(p, kSkill, &row->nParam3);
  row->nParam1 = 5;
  row->nParam3 = 3;
  PathSetTargetCoords(static_cast<UnitPath*>(p->hPath), UnitGetX(p) + 10, UnitGetY(p));
  ASSERT_EQ(SrvDoMissileFan(Game(), p, kSkill, 1), 1);
  std::vector<Unit*> made = MissilesAfterAFrame();
  ASSERT_EQ(made.size(), 5u);
  std::vector<bool> flagged;
  for (Unit* m : made) flagged.push_back((MissileGetFlags(m) & MISSILEDATA_FLAG_SPECIAL) != 0);
  EXPECT_EQ(flagged, (std::vector<bool>{true, false, false, false, true}));
  std::vector<i32> ys;
  for (Unit* m : made) ys.push_back(PathGetTargetY(static_cast<UnitPath*>(m->hPath)));
  EXPECT_TRUE(std::is_sorted(ys.begin(), ys.end()) || std::is_sorted(ys.rbegin(), ys.rend()));
  EXPECT_NE(ys.front(), ys.back()) << "spread across the line";
  Clear(Game(), made);
  // calc3 0: all five plain. A fan of more than 64 is cut to 64.
  for (const auto& [n, m, count, plain] : {std::tuple{5, 0, 5, 5}, std::tuple{500, 0, 64, 64}}) {
    row->nParam1 = n;
    row->nParam3 = m;
    ASSERT_EQ(SrvDoMissileFan(Game(), p, kSkill, 1), 1);
    made = MissilesAfterAFrame();
    i32 plainMade = 0;
    for (Unit* u : made) plainMade += (MissileGetFlags(u) & MISSILEDATA_FLAG_SPECIAL) == 0;
    EXPECT_EQ(static_cast<i32>(made.size()), count);
    EXPECT_EQ(plainMade, plain);
    Clear(Game(), made);
  }
  // The point on the caster: every missile aims at it.
  row->nParam1 = 3;
  PathSetTargetCoords(static_cast<UnitPath*>(p->hPath), UnitGetX(p), UnitGetY(p));
  ASSERT_EQ(SrvDoMissileFan(Game(), p, kSkill, 1), 1);
  made = MissilesAfterAFrame();
  for (Unit* m : made) {
    auto* path = static_cast<UnitPath*>(m->hPath);
    EXPECT_LE(std::abs(PathGetTargetX(path) - UnitGetX(p)), 1);
    EXPECT_LE(std::abs(PathGetTargetY(path) - UnitGetY(p)), 1);
  }
  Clear(Game(), made);
}

// With one strike left the chain fires once and ends (0), the mode not
// rewound; with more it names the next unit and goes on (1).
TEST_F(AmazonSkills, AChainEndsOnItsLastStrike) {
  Row3(6);
  Lines({"skill P 180 1"});
  Unit* p = U("P");
  SkillsRecord* row = Skill180();
  ASSERT_NE(row, nullptr);
  Skill* used = UseSkill(p, kSkill);
  srvtest::Keep<i16> a(&row->nSrvmissilea), b(&row->nSrvmissileb);
  srvtest::Keep<i32> rr(&row->nAurarangecalc), p3(&row->nParam3);
  row->nSrvmissilea = static_cast<i16>(Row("arrow"));
  row->nSrvmissileb = -1;
  row->nAurarangecalc = ParamReading(p, kSkill, &row->nParam3);
  row->nParam3 = 20;
  Unit* m1 = U("M1");
  const struct {
    i32 left, result, leftAfter;
    bool nextNamed;
  } cases[] = {{1, 0, 0, false}, {2, 1, 1, true}, {0, 0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    SkillsSetSkillVar1(used, c.left);
    SkillsSetSkillVar2(used, UNIT_MONSTER);
    SkillsSetSkillVar3(used, static_cast<i32>(m1->dwUnitId));
    EXPECT_EQ(SrvDoChainMissileStrikes(Game(), p, kSkill, 1), c.result);
    EXPECT_EQ(SkillsGetSkillVar1(used), c.leftAfter);
    EXPECT_EQ(SkillsGetSkillVar3(used) != static_cast<i32>(m1->dwUnitId), c.nextNamed);
    const std::vector<Unit*> made = MissilesAfterAFrame();
    EXPECT_EQ(made.size(), c.left > 0 ? 1u : 0u);
    Clear(Game(), made);
  }
}

// The strike without to-hit takes a "SrcDam" of 0 as no weapon damage; the
// other strikes take 0 as the whole weapon.
TEST_F(AmazonSkills, NoWeaponShareBringsNoPhysicalDamage) {
  Lines({"new P player 0", "new M monster 0", "stat P 21 500", "stat P 22 500", "stat M 7 1000000",
         "stat M 6 1000000"});
  Unit* p = U("P");
  Unit* m = U("M");
  ASSERT_TRUE(m_session->World().MoveTo(m, UnitGetX(p) + 1, UnitGetY(p)));
  PathSetTargetUnit(static_cast<UnitPath*>(p->hPath), m);
  SkillsRecord* row = Skill180();
  ASSERT_NE(row, nullptr);
  srvtest::Keep<u8> src(&row->nSrcDam), etype(&row->nEType);
  row->nEType = 0;
  for (const auto& [share, physical] : {std::pair{0, false}, std::pair{128, true}}) {
    SCOPED_TRACE(share);
    row->nSrcDam = static_cast<u8>(share);
    bool hit = false;
    for (i32 tries = 0; tries < 200 && !hit; ++tries) {
      ASSERT_EQ(SrvStStrikeNoToHit(Game(), p, kSkill, 1), 1);
      DamageRecord* pending = SUnitDmgGetPendingHit(p, m);
      ASSERT_NE(pending, nullptr);
      hit = pending->wResultFlags & DMG_RESULT_HIT;
      if (hit) EXPECT_EQ(pending->nDam > 0, physical);
      SUnitDmgRemovePendingHit(Game(), p, m);
    }
    EXPECT_TRUE(hit);
  }
}

// The weapon missile acts (1) even when nothing can be made; a made one
// carries 2 (no target unit) and the packed aim offset.
TEST_F(AmazonSkills, AWeaponMissileCarriesItsAim) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  SkillsRecord* row = Skill180();
  ASSERT_NE(row, nullptr);
  srvtest::Keep<i16> a(&row->nSrvmissilea), b(&row->nSrvmissileb);
  row->nSrvmissilea = static_cast<i16>(Row("arrow"));
  row->nSrvmissileb = -1;
  PathSetTargetCoords(static_cast<UnitPath*>(p->hPath), UnitGetX(p) + 5, UnitGetY(p) - 3);
  ASSERT_EQ(SrvDoWeaponMissile(Game(), p, kSkill, 1), 1);
  std::vector<Unit*> made = MissilesAfterAFrame();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(MissileGetUserValue1(made[0]), 2u);
  EXPECT_EQ(MissileGetUserValue2(made[0]), (0xFFFDu << 16) + 5u);
  Clear(Game(), made);
  // Aimed past what a missile may reach: none is made, the row still acts.
  PathSetTargetCoords(static_cast<UnitPath*>(p->hPath), UnitGetX(p) + 30000, UnitGetY(p));
  EXPECT_EQ(SrvDoWeaponMissile(Game(), p, kSkill, 1), 1);
  EXPECT_TRUE(MissilesAfterAFrame().empty());
}

}  // namespace
