// The sorceress's rows: wandering missiles held to 77 frames, a field that
// takes a share of current life and never kills, mana that soaks damage, a
// wall across the cast line, the strike that walks the units by id, the
// level's teleport rule, the channel and the trail a walking state drops.
#include "MissileKit.h"

#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/SkillSor.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include <memory>
#include "VqGame/UNIT/SUnitEvent.h"

namespace {

using namespace missiletest;

class SorceressSkills : public MissileKit {
 protected:
  static constexpr i32 kSkill = 180;
  SkillsRecord* Skill180() {
    SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
    EXPECT_NE(row, nullptr);
    return row;
  }
  void AimAt(Unit* u, i32 x, i32 y) { PathSetTargetCoords(static_cast<UnitPath*>(u->hPath), x, y); }
};

// The kit's one formula that reads the fifth parameter reads the first and
// third too: the value it gives once the first and third are set.
void SetFifthReading(SkillsRecord* row, i32 value) { row->nParam5 = value - row->nParam1 + row->nParam3; }

constexpr i32 kStatLife = 6, kStatMaxLife = 7, kStatMana = 8, kStatMaxMana = 9, kStatFireResist = 39;

// "calc1" missiles, each held to 77 frames when its row flies 100; none for
// a calc1 of 0, which still acts.
TEST_F(SorceressSkills, WanderingMissilesAreCountedAndHeldTo77Frames) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  SkillsRecord* row = Skill180();
  MissilesRecord* arrow = DataTablesGetMissileRecord(Row("arrow"));
  ASSERT_TRUE(row && arrow);
  srvtest::Keep<i16> missile(&row->nSrvmissilea), range(&arrow->nRange);
  srvtest::Keep<i32> calc(&row->nCalc1), par(&row->nParam1);
  row->nSrvmissilea = static_cast<i16>(Row("arrow"));
  row->nCalc1 = ParamReading(p, kSkill, &row->nParam1);
  arrow->nRange = 100;
  AimAt(p, UnitGetX(p) + 6, UnitGetY(p) + 2);
  for (const i32 n : {0, 3}) {
    SCOPED_TRACE(n);
    row->nParam1 = n;
    p->dwFlags &= ~SKILLS_UNIT_ACTION_DONE;
    EXPECT_EQ(SrvDoWanderingMissiles(Game(), p, kSkill, 1), 1);
    EXPECT_TRUE(p->dwFlags & SKILLS_UNIT_ACTION_DONE);
    const std::vector<Unit*> made = MissilesAfterAFrame();
    EXPECT_EQ(static_cast<i32>(made.size()), n);
    for (Unit* m : made) EXPECT_EQ(MissileGetTotalFrames(m), 77);
    for (Unit* m : made) SUnitRemove(Game(), m);
  }
  // A row without a valid missile does nothing.
  row->nSrvmissilea = -1;
  EXPECT_EQ(SrvDoWanderingMissiles(Game(), p, kSkill, 1), 0);
}

// The field takes calc1 % of current life, never the last point, at least
// calc2; a resistance below 0 is undone first so the loss is the same;
// under the expansion's threshold a unit is not hit at all.
TEST_F(SorceressSkills, TheLifeFieldTakesAShareAndNeverKills) {
  Lines({"new P player 0", "new M monster 0"});
  Unit* p = U("P");
  Unit* m = U("M");
  ASSERT_TRUE(m_session->World().MoveTo(m, UnitGetX(p) + 2, UnitGetY(p)));
  SkillsRecord* row = Skill180();
  DifficultyLevelsRecord* difficulty = DataTablesGetDifficultyLevelsRecord(Game()->bDifficulty);
  ASSERT_TRUE(row && difficulty);
  srvtest::Keep<i32> c1(&row->nCalc1), c2(&row->nCalc2), rr(&row->nAurarangecalc), p1(&row->nParam1),
      p2(&row->nParam2), p3(&row->nParam3), p4(&row->nParam4), p5(&row->nParam5), p6(&row->nParam6),
      threshold(&difficulty->nStaticFieldMin);
  srvtest::Keep<u8> element(&row->nEType);
  srvtest::Keep<u32> expansion(&Game()->bExpansion);
  srvtest::Keep<i32> filter(&row->nAurafilter);
  row->nParam1 = row->nParam2 = row->nParam3 = row->nParam4 = row->nParam6 = 0;
  row->nParam2 = 1;  // the fifth's formula must not pass for the first's
  row->nCalc1 = ParamReading(p, kSkill, &row->nParam1);
  row->nParam2 = 0;
  row->nCalc2 = ParamReading(p, kSkill, &row->nParam5);
  row->nAurarangecalc = ParamReading(p, kSkill, &row->nParam3);
  row->nParam3 = 10;
  row->nEType = 1;  // fire
  row->nAurafilter = 0;
  const struct {
    i32 life, maxLife, percent, minimum, resist, threshold;
    i32 left;  // whole points
  } cases[] = {
      {100, 100, 50, 0, 0, 0, 50},
      {100, 100, 100, 0, 0, 0, 1},     // never the last point
      {1, 100, 50, 0, 0, 0, 1},        // one point: not hit
      {100, 100, 50, 0, -50, 0, 50},   // the vulnerability undone first
      {100, 100, 10, 30 * 256, 0, 0, 70},  // the minimum is larger
      {50, 100, 50, 0, 0, 50, 50},     // at the threshold: not hit
      {60, 100, 50, 0, 0, 50, 30},     // above it: hit
      {100, 100, 25, 0, -100, 0, 50},  // nothing to undo at -100: the damage code doubles the 25
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent * 1000 + c.resist);
    row->nParam1 = c.percent;
    SetFifthReading(row, c.minimum);
    difficulty->nStaticFieldMin = c.threshold;
    Game()->bExpansion = c.threshold ? 1 : 0;
    StatsSetUnitStat(m, kStatMaxLife, c.maxLife << 8, 0);
    StatsSetUnitStat(m, kStatLife, c.life << 8, 0);
    StatsSetUnitStat(m, kStatFireResist, c.resist, 0);
    EXPECT_EQ(SrvDoLifePercentDamage(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(StatsGetUnitStat(m, kStatLife, 0) >> 8, c.left);
  }
}

// Each absorbed point costs calc2/16 mana: with calc2 32 the mana m soaks at
// most m/2; once the base damage used it all the elements pass untouched and
// the state ends.
TEST_F(SorceressSkills, ManaSoaksDamageUntilItRunsOut) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  SkillsRecord* row = Skill180();
  ASSERT_NE(row, nullptr);
  constexpr i32 kState = 10;
  srvtest::Keep<i16> state(&row->nAurastate), stat1(&row->nAurastat1), ev(&row->nAuraevent1);
  srvtest::Keep<i32> c1(&row->nCalc1), c2(&row->nCalc2), len(&row->nAuralencalc), p1(&row->nParam1),
      p2(&row->nParam2), p3(&row->nParam3), p4(&row->nParam4), p5(&row->nParam5), p6(&row->nParam6);
  row->nAurastate = kState;
  row->nAurastat1 = -1;
  row->nAuraevent1 = -1;
  row->nParam1 = row->nParam2 = row->nParam3 = row->nParam4 = row->nParam6 = 0;
  row->nParam2 = 1;  // the fifth's formula must not pass for the first's
  row->nCalc1 = ParamReading(p, kSkill, &row->nParam1);
  row->nParam2 = 0;
  row->nCalc2 = ParamReading(p, kSkill, &row->nParam5);
  row->nAuralencalc = ParamReading(p, kSkill, &row->nParam3);
  row->nParam3 = 1000;
  StatsSetUnitStat(p, kStatMaxMana, INT32_MAX, 0);
  const struct {
    i32 percent, cost, mana, base, fire;
    i32 baseLeft, fireLeft, manaLeft;
    bool ends;
  } cases[] = {
      {100, 32, 1000, 300, 300, 0, 100, 0, true},
      {100, 32, 400, 1000, 100, 800, 100, 0, true},  // the base used it all
      {50, 16, 1000, 100, 100, 50, 50, 900, false},
      {100, 1, INT32_MAX, 1600, 0, 0, 0, INT32_MAX - 100, false},  // no wrap
      {0, 32, 1000, 100, 100, 100, 100, 1000, false},  // percent 0: nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mana);
    row->nParam1 = c.percent;
    SetFifthReading(row, c.cost);
    ASSERT_EQ(SrvDoPassiveStateWithHooks(Game(), p, kSkill, 1), 1);
    StatsSetUnitStat(p, kStatMana, c.mana, 0);
    DamageRecord record{};
    record.nDam = c.base;
    record.nFire = c.fire;
    EXPECT_EQ(SrvEventManaAbsorb(Game(), 0, p, nullptr, &record, kSkill, 1), c.percent > 0 ? 1 : 0);
    EXPECT_EQ(record.nDam, c.baseLeft);
    EXPECT_EQ(record.nFire, c.fireLeft);
    EXPECT_EQ(StatsGetUnitStat(p, kStatMana, 0), c.manaLeft);
    EXPECT_EQ(StatsGetListWithState(p, kState) == nullptr, c.ends);
  }
  // No list of the state: nothing.
  SkillsRemoveStateGroup(p, kState, 1);
  DamageRecord record{};
  record.nDam = 100;
  EXPECT_EQ(SrvEventManaAbsorb(Game(), 0, p, nullptr, &record, kSkill, 1), 0);
  EXPECT_EQ(record.nDam, 100);
}

// Cast from P at a point 10 east: two missiles leave the point north and
// south along the line across the cast, a third stands on it.
TEST_F(SorceressSkills, AWallRunsAcrossTheCastLine) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  SkillsRecord* row = Skill180();
  ASSERT_NE(row, nullptr);
  srvtest::Keep<i16> a(&row->nSrvmissilea), b(&row->nSrvmissileb);
  row->nSrvmissilea = static_cast<i16>(Row("arrow"));
  row->nSrvmissileb = -1;
  const i32 x = UnitGetX(p) + 10, y = UnitGetY(p);
  AimAt(p, x, y);
  ASSERT_EQ(SrvDoMissileWall(Game(), p, kSkill, 1), 1);
  std::vector<Unit*> made;
  for (i32 i = 0; i < 3; ++i) made = MissilesAfterAFrame();
  ASSERT_EQ(made.size(), 2u);
  std::vector<i32> dy;
  for (Unit* m : made) {
    EXPECT_EQ(UnitGetX(m), x);
    dy.push_back(UnitGetY(m) - y);
  }
  std::sort(dy.begin(), dy.end());
  EXPECT_LT(dy[0], 0);
  EXPECT_GT(dy[1], 0);
  EXPECT_EQ(dy[0], -dy[1]);
  for (Unit* m : made) SUnitRemove(Game(), m);
  // With "srvmissileb" a third stands on the point.
  row->nSrvmissileb = static_cast<i16>(Row("kitnexthit"));
  ASSERT_EQ(SrvDoMissileWall(Game(), p, kSkill, 1), 1);
  made = MissilesAfterAFrame();
  EXPECT_EQ(made.size(), 3u);
  for (Unit* m : made) SUnitRemove(Game(), m);
  // No point: nothing.
  AimAt(p, 0, 0);
  EXPECT_EQ(SrvDoMissileWall(Game(), p, kSkill, 1), 0);
}

// Armed by the start row, the first do lays the state; each later do strikes
// the next unit by id, wrapping to the lowest.
TEST_F(SorceressSkills, TheStrikeWalksTheUnitsById) {
  Row3(2);
  Unit* p = U("P");
  SkillsRecord* row = Skill180();
  ASSERT_NE(row, nullptr);
  Lines({"skill P 180 1"});
  Skill* used = UseSkill(p, kSkill);
  constexpr i32 kState = 10;
  srvtest::Keep<i16> a(&row->nSrvmissilea), state(&row->nAurastate);
  srvtest::Keep<i32> p7(&row->nParam7), len(&row->nAuralencalc), p3(&row->nParam3);
  row->nSrvmissilea = static_cast<i16>(Row("kitnexthit"));
  row->nAurastate = kState;
  row->nParam7 = 10;
  row->nAuralencalc = ParamReading(p, kSkill, &row->nParam3);
  row->nParam3 = 1000;
  ASSERT_EQ(SrvStResetTargetCycle(Game(), p, kSkill, 1), 1);
  EXPECT_EQ(SkillsGetSkillVar1(used), -1);
  EXPECT_EQ(SrvDoStrikeNextTarget(Game(), p, kSkill, 1), 1);
  EXPECT_TRUE(UnitHasState(p, kState));
  EXPECT_EQ(SkillsGetSkillVar1(used), -1);  // the state laid, nothing struck
  const i32 m1 = static_cast<i32>(U("M1")->dwUnitId), m2 = static_cast<i32>(U("M2")->dwUnitId),
            m3 = static_cast<i32>(U("M3")->dwUnitId);
  for (const i32 want : {m1, m2, m3, m1}) {
    EXPECT_EQ(SrvDoStrikeNextTarget(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetSkillVar1(used), want);
  }
  // Armed again: the state is laid anew before any strike.
  ASSERT_EQ(SrvStResetTargetCycle(Game(), p, kSkill, 1), 1);
  EXPECT_EQ(SrvDoStrikeNextTarget(Game(), p, kSkill, 1), 1);
  EXPECT_EQ(SkillsGetSkillVar1(used), -1);
}

// The level's "Teleport": 0 never, 1 always, 2 only along a free line.
TEST_F(SorceressSkills, TeleportFollowsTheLevelsRule) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  LevelsRecord* level = DataTablesGetLevelsRecord(DungeonGetLevelId(UnitGetRoom(p)));
  ASSERT_NE(level, nullptr);
  srvtest::Keep<u8> teleport(&level->nTeleport);
  const i32 x0 = UnitGetX(p), y0 = UnitGetY(p);
  const i32 wallX = x0 + 3, wallY = y0;
  GameRoom* room = RoomFindContainingPoint(UnitGetRoom(p), wallX, wallY);
  ASSERT_NE(room, nullptr);
  const u16 before = CollisionGetFlagsAt(room, wallX, wallY, 0xFFFF);
  const struct {
    u8 rule;
    bool wall, moves;
  } cases[] = {{0, false, false}, {1, true, true}, {2, true, false}, {2, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule * 10 + c.wall);
    ASSERT_TRUE(m_session->World().MoveTo(p, x0, y0));
    level->nTeleport = c.rule;
    if (c.wall) CollisionSetFlagsAt(room, wallX, wallY, 0x4);
    AimAt(p, x0 + 6, y0);
    SrvDoTeleport(Game(), p, kSkill, 1);
    EXPECT_EQ(UnitGetX(p) != x0, c.moves);
    CollisionClearFlagsAt(room, wallX, wallY, static_cast<u16>(0x4 & ~before));
  }
}

// The start needs "startmana" unless already channelling; the first pulse
// only marks, each later one fires.
TEST_F(SorceressSkills, AChannelFiresFromItsSecondPulse) {
  Lines({"new P player 0", "skill P 180 1"});
  Unit* p = U("P");
  SkillsRecord* row = Skill180();
  ASSERT_NE(row, nullptr);
  UseSkill(p, kSkill);
  srvtest::Keep<i16> a(&row->nSrvmissilea), start(&row->nStartmana);
  srvtest::Keep<i32> calc(&row->nCalc1), par(&row->nParam1);
  row->nSrvmissilea = static_cast<i16>(Row("arrow"));
  row->nStartmana = 10;
  row->nCalc1 = ParamReading(p, kSkill, &row->nParam1);
  row->nParam1 = 20;  // frames each missile flies
  AimAt(p, UnitGetX(p) + 6, UnitGetY(p));
  StatsSetUnitStat(p, kStatMana, 9 * 256, 0);
  EXPECT_EQ(SrvStChannelledMissile(Game(), p, kSkill, 1), 0);
  StatsSetUnitStat(p, kStatMana, 10 * 256, 0);
  EXPECT_EQ(SrvStChannelledMissile(Game(), p, kSkill, 1), 1);
  EXPECT_TRUE(UnitHasState(p, 12));
  EXPECT_EQ(SrvDoChannelPulse(Game(), p, kSkill, 1), 1);
  EXPECT_TRUE(MissilesAfterAFrame().empty());
  EXPECT_EQ(SrvDoChannelPulse(Game(), p, kSkill, 1), 1);
  EXPECT_EQ(MissilesAfterAFrame().size(), 1u);
  // Channelling already, no mana is asked.
  StatsSetUnitStat(p, kStatMana, 0, 0);
  EXPECT_EQ(SrvStChannelledMissile(Game(), p, kSkill, 1), 1);
}

// A unit under state 13 drops its skill's missile each frame it changed
// squares, none while it stands.
TEST_F(SorceressSkills, AWalkingStateDropsATrail) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  SkillsRecord* row = Skill180();
  ASSERT_NE(row, nullptr);
  srvtest::Keep<i16> a(&row->nSrvmissilea);
  row->nSrvmissilea = static_cast<i16>(Row("kitnexthit"));
  TimedStateParams params{p, p, kSkill, 1, 1000, -1, 0, 13, nullptr};
  StatList* list = SkillsSetUnitStateStats(&params);
  ASSERT_NE(list, nullptr);
  StatsListSetStatValue(list, 350, kSkill, 0);
  StatsListSetStatValue(list, 351, 1, 0);
  auto* path = static_cast<UnitPath*>(p->hPath);
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved);
    if (moved) path->dwFlags |= PATH_FLAG_MOVED;
    else path->dwFlags &= ~PATH_FLAG_MOVED;
    SkillsDropTrailMissile(Game(), p);
    path->dwFlags &= ~PATH_FLAG_MOVED;
    const std::vector<Unit*> made = MissilesAfterAFrame();
    EXPECT_EQ(made.size(), moved ? 1u : 0u);
    for (Unit* m : made) SUnitRemove(Game(), m);
  }
}

i32 HooksKeyed(Unit* u, i32 state) {
  i32 n = 0;
  for (EventHook* h = u->ptEventHooks; h; h = h->pNext) n += h->nKey1 == 1 && h->nKey2 == state;
  return n;
}

// The self state registers its hooks keyed by the state, once however often
// it is cast, and they go with the state; the retort hook then burns the
// attacker with the skill's fire.
TEST_F(SorceressSkills, ASelfStatesHooksLiveAndDieWithIt) {
  Lines({"new P player 0", "new M monster 0", "stat M 7 1000000", "stat M 6 1000000"});
  Unit* p = U("P");
  Unit* m = U("M");
  ASSERT_TRUE(m_session->World().MoveTo(m, UnitGetX(p) + 1, UnitGetY(p)));
  SkillsRecord* row = Skill180();
  ASSERT_NE(row, nullptr);
  constexpr i32 kState = 10, kStruck = 2, kRetortRow = 3;
  srvtest::Keep<i16> state(&row->nAurastate), stat1(&row->nAurastat1), ev1(&row->nAuraevent1),
      ev2(&row->nAuraevent2), f1(&row->nAuraeventfunc1), pass1(&row->nPassivestat1);
  srvtest::Keep<i32> len(&row->nAuralencalc), p3(&row->nParam3), emin(&row->nEMin), emax(&row->nEMax);
  srvtest::Keep<u8> etype(&row->nEType);
  row->nAurastate = kState;
  row->nAurastat1 = -1;
  row->nPassivestat1 = -1;
  row->nAuraevent1 = kStruck;
  row->nAuraevent2 = -1;
  row->nAuraeventfunc1 = kRetortRow;
  row->nAuralencalc = ParamReading(p, kSkill, &row->nParam3);
  row->nParam3 = 5;
  row->nEType = 1;
  row->nEMin = row->nEMax = 40;
  for (i32 cast = 0; cast < 2; ++cast) {
    ASSERT_EQ(SrvDoSelfStateWithHooks(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(HooksKeyed(p, kState), 1) << "cast " << cast;
  }
  StatList* list = StatsGetListWithState(p, kState);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(StatsListGetStat(list, 350, 0), kSkill);
  const i32 before = StatsGetUnitStat(m, 6, 0);
  DamageRecord hit{};
  hit.nDam = 256;
  SUnitEventTrigger(Game(), kStruck, p, m, &hit);
  EXPECT_LT(StatsGetUnitStat(m, 6, 0), before) << "the attacker took the retort";
  Run("frames 7");
  EXPECT_FALSE(UnitHasState(p, kState));
  EXPECT_EQ(HooksKeyed(p, kState), 0);
}

// Three pets around the target point from the summon row on; rows past the
// end of the monster table are skipped, not made.
TEST_F(SorceressSkills, TheTrioSkipsRowsPastTheMonsterTable) {
  SkillsRecord* row = Skill180();
  ASSERT_NE(row, nullptr);
  const i32 last = sgptDataTables->nNumMonStats - 1;
  srvtest::Keep<i16> summon(&row->nSummon);
  srvtest::Keep<u8> petType(&row->nPettype), mode(&row->nSummode);
  srvtest::Keep<i32> petMax(&row->nPetmax), par1(&row->nParam1);
  std::vector<std::unique_ptr<srvtest::Keep<u8>>> spawn;
  for (const i32 cls : {1, 2, 3, last}) {
    auto* look = const_cast<MonStats2Record*>(DataTablesGetMonStats2Record(cls));
    ASSERT_NE(look, nullptr);
    spawn.push_back(std::make_unique<srvtest::Keep<u8>>(&look->nSpawnCol));
    look->nSpawnCol = 3;  // every square takes the pet
  }
  const struct {
    i32 first, made;
  } cases[] = {{1, 3}, {last, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Open({});
    Lines({"new P player 0"});
    Unit* p = U("P");
    row->nSummon = static_cast<i16>(c.first);
    row->nPettype = 2;
    row->nSummode = 1;
    row->nPetmax = ParamReading(p, kSkill, &row->nParam1);
    row->nParam1 = 5;
    AimAt(p, UnitGetX(p) + 4, UnitGetY(p));
    const i32 before = PlayerPetsCountAll(p);
    EXPECT_EQ(SrvDoSummonTrio(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(PlayerPetsCountAll(p), before + c.made);
  }
}

}  // namespace
