// The missile hit rows: every row answers result bits with or without a
// unit, and the rows whose results and spawns are their promise: novas,
// chains that wrap by id, mana drain, heal-or-hurt and the spray at the end.
#include "MissileKit.h"

#include "VqCommon/Monsters/Monsters.h"
#include "VqGame/MISSILES/MissHit.h"
#include "VqGame/MISSILES/MissSpawn.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

using namespace missiletest;

constexpr i32 kStatMana = 8;

// Collects the units a spawn reports, in the order they are made. Missiles created directly by At
// do not show up here, so a count covers just what the hit function spawned. The pointers go stale
// once the missiles are removed, so clear the list before the next spawn that is to be counted.
struct Made {
  std::vector<Unit*> units;
  static void Call(void* context, Unit*, Unit* made) { static_cast<Made*>(context)->units.push_back(made); }
};

class MissileHitRows : public MissileKit {
 protected:
  // Puts a whole missiles record back when destroyed. The records are shared tables, so an edit
  // left behind would leak into later tests.
  struct Saved {
    MissilesRecord* at;
    MissilesRecord copy;
    explicit Saved(MissilesRecord* r) : at(r), copy(*r) {}
    ~Saved() { *at = copy; }
  };
  void SetUp() override {
    MissileKit::SetUp();
    // The watcher holds the address of m_made and is itself registered by address, so both are
    // fixture members that outlive the test body.
    m_watcher = {&Made::Call, &m_made};
    MissSrvSetSpawnWatcher(&m_watcher);
    m_row = DataTablesGetMissileRecord(Row("kitcollide"));
    // Both copies are taken before the edits below; a copy taken later would restore the edited
    // values.
    m_keep.emplace_back(new Saved(m_row));
    m_keep.emplace_back(new Saved(DataTablesGetMissileRecord(Row("kitpoison"))));
    DataTablesGetMissileRecord(Row("kitpoison"))->nRange = 1;
    // Both sub-missile slots name a real row, so a hit function reading either one has something
    // to spawn.
    m_row->wHitSubMissile1 = m_row->wHitSubMissile2 = static_cast<u16>(Row("kitpoison"));
  }
  void TearDown() override {
    MissSrvSetSpawnWatcher(nullptr);
    // Destroying the guards writes the records back, so this comes before the base fixture tears
    // the session down.
    m_keep.clear();
    MissileKit::TearDown();
  }
  // A kitcollide missile standing on the unit's square, owned by P.
  Unit* At(Unit* where, i32 level = 1, i32 skill = 0) {
    MissileCreateParams m{};
    // The velocity flag goes with an nVelocity left at 0, which is what makes the missile stand
    // still. P must already exist when this is called, as it becomes the owner.
    m.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_VELOCITY;
    m.hOwner = U("P");
    m.nMissile = Row("kitcollide");
    m.nX = UnitGetX(where);
    m.nY = UnitGetY(where);
    m.nSkill = skill;
    m.nSkillLevel = level;
    return MissilesCreateMissile(Game(), &m);
  }
  MissSpawnWatcher m_watcher{};
  Made m_made;
  MissilesRecord* m_row = nullptr;
  std::vector<std::unique_ptr<Saved>> m_keep;
};

TEST_F(MissileHitRows, EveryRowAnswersResultBitsWithAndWithoutAUnit) {
  Row3(3, 2);
  m_row->nSHitPar1 = 1;
  m_row->nSHitPar2 = 1;
  m_row->nSHitPar3 = 0;
  // Row 0 is left out; the loop starts at the first row that is expected to have a function.
  for (i32 row = 1; row < MISSILE_HIT_ROWS; ++row) {
    MissileSrvHitFunc hit = MissileSrvHitFuncTable[row];
    // The rows that must hold no function. The comparison works both ways: filling one of these or
    // emptying another fails until this list is changed too.
    const bool empty = row == 30 || row == 34 || row == 41 || row == 42 || row == 46 || row == 49 || row >= 60;
    EXPECT_EQ(hit == nullptr, empty) << "hit row " << row;
    if (!hit) continue;
    SCOPED_TRACE("hit row " + std::to_string(row));
    // Each call gets a fresh missile, first with a unit and then with null, so no row sees state
    // left by an earlier call.
    for (Unit* unit : {U("M1"), static_cast<Unit*>(nullptr)}) {
      Unit* m = At(U("P"));
      ASSERT_NE(m, nullptr);
      const i32 r = hit(Game(), m, unit);
      // Just the low three bits may be set. A result of 8 or -1 leaves bits outside the mask and
      // fails.
      EXPECT_EQ(r & ~7, 0) << r;
      MissilesRemoveAll(Game());
    }
  }
}

TEST_F(MissileHitRows, ANovaHitMakesItsRingsAroundTheUnit) {
  Row3(3, 1);
  // par1 is the step of the second ring, which starts at entry 1, and par2 that of the first,
  // which starts at entry 0, over 16 entries. 0/4 takes 0, 4, 8 and 12; 2/2 takes eight even and
  // eight odd entries; 1/16 takes entry 0 and then 1 to 15.
  const struct {
    i32 par1, par2;
    std::size_t made;
  } cases[] = {{0, 1, 16}, {2, 2, 16}, {0, 4, 4}, {1, 16, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.par1) + "/" + std::to_string(c.par2));
    m_row->nSHitPar1 = c.par1;
    m_row->nSHitPar2 = c.par2;
    m_made.units.clear();
    Unit* m = At(U("P"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MissSrvHitNova(Game(), m, U("M1")), MISSILE_HIT_END | MISSILE_HIT_DAMAGE);
    ASSERT_EQ(m_made.units.size(), c.made);
    // The missile stands on P and M1 is three squares east on the same row, so X alone tells the
    // two possible centres apart.
    for (Unit* made : m_made.units) EXPECT_EQ(UnitGetX(made), UnitGetX(U("M1"))) << "around the unit hit";
    MissilesRemoveAll(Game());
  }
  // No row in the first slot: the result bits stay the same but nothing is made. The second slot
  // still names kitpoison, so this also shows that the nova does not fall back on it.
  m_row->wHitSubMissile1 = 0xFFFF;
  m_made.units.clear();
  EXPECT_EQ(MissSrvHitNova(Game(), At(U("P")), U("M1")), MISSILE_HIT_END | MISSILE_HIT_DAMAGE);
  EXPECT_TRUE(m_made.units.empty());
}

TEST_F(MissileHitRows, AChainHopsToTheNextHigherIdAndWrapsUntilItsCountIsSpent) {
  Row3(2, 3);
  m_row->nSHitPar1 = 20;
  Unit* m = At(U("M2"));
  ASSERT_NE(m, nullptr);
  // The count carried by the missile. With 5 the chain makes four more, carrying 4, 3, 2 and 1;
  // the one carrying 1 makes none and ends the loop.
  MissileSetUserValue1(m, 5);
  std::vector<u32> targets;
  Unit* unit = U("M2");
  // Five calls are enough, so the guard stops a chain that fails to end, and the list comparison
  // below then reports it.
  for (i32 guard = 0; guard < 10; ++guard) {
    m_made.units.clear();
    EXPECT_EQ(MissSrvHitChain(Game(), m, unit), MISSILE_HIT_END | MISSILE_HIT_DAMAGE);
    if (m_made.units.empty()) break;
    ASSERT_EQ(m_made.units.size(), 1u);
    Unit* next = m_made.units[0];
    EXPECT_EQ(MissileGetUserValue1(next), MissileGetUserValue1(m) - 1);
    // No frames run here. The test plays the collision itself, by handing the new missile's target
    // to the next call as the unit hit.
    unit = PathGetTargetUnit(static_cast<UnitPath*>(next->hPath));
    ASSERT_NE(unit, nullptr);
    targets.push_back(unit->dwUnitId);
    m = next;
  }
  // From M2 the next higher id is M3; nothing is higher than M3, so the search wraps to M1, then
  // goes on to M2 and M3.
  EXPECT_EQ(targets, (std::vector<u32>{U("M3")->dwUnitId, U("M1")->dwUnitId, U("M2")->dwUnitId, U("M3")->dwUnitId}));
}

TEST_F(MissileHitRows, DrainingManaTakesItsShareOfAPlayersMana) {
  Row3(3, 1);
  // par1 is a percentage of the current raw mana: 50 of 12800 leaves 6400. One percent of 50
  // rounds down to 0 and is raised to 1, leaving 49. A zero share or an empty pool drains nothing
  // and gives END in place of DAMAGE.
  const struct {
    bool player;
    i32 par1, mana, left, result;
  } cases[] = {
      {true, 150, 50 * 256, 0, MISSILE_HIT_DAMAGE},     // a share above all of it takes all
      {true, 50, 50 * 256, 25 * 256, MISSILE_HIT_DAMAGE},
      {true, 1, 50, 49, MISSILE_HIT_DAMAGE},            // at least 1
      {true, 0, 50 * 256, 50 * 256, MISSILE_HIT_END},
      {true, 40, 0, 0, MISSILE_HIT_END},
      {false, 50, 50 * 256, 50 * 256, MISSILE_HIT_DAMAGE},  // monsters keep theirs
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.par1) + " of " + std::to_string(c.mana));
    Unit* victim = c.player ? U("P") : U("M1");
    // Set anew for each case, because the case before may have drained the same unit.
    Set(victim, kStatMana, c.mana);
    m_row->nSHitPar1 = c.par1;
    EXPECT_EQ(MissSrvHitDrainMana(Game(), At(victim), victim), c.result);
    EXPECT_EQ(Stat(victim, kStatMana), c.left);
    MissilesRemoveAll(Game());
  }
}

TEST_F(MissileHitRows, HealOrHurtDamagesOnlyTheKindsItsParameterNames) {
  Lines({"new P player 0", "new Q player 0"});
  // A monster of each kind the kit has: plain, demon, undead.
  const char* names[3] = {"Plain", "Demon", "Undead"};
  bool have[3] = {};
  // Makes one scratch unit per class to find out its kind, then a named unit for the first class
  // of each kind. A class that cannot be made is skipped.
  for (i32 cls = 0; cls < sgptDataTables->nNumMonStats && cls < 64; ++cls) {
    Lines({"new X" + std::to_string(cls) + " monster " + std::to_string(cls)});
    Unit* x = U("X" + std::to_string(cls));
    if (!x) continue;
    // Demon is tested first, so a class that counts as both would be filed as a demon.
    const i32 kind = MonsterIsDemon(x) ? 1 : MonsterIsUndead(x) ? 2 : 0;
    if (!have[kind]) Lines({"new " + std::string(names[kind]) + " monster " + std::to_string(cls)});
    have[kind] = true;
  }
  ASSERT_TRUE(have[0]);
  const i32 both = MISSILE_HIT_END | MISSILE_HIT_DAMAGE, fly = MISSILE_HIT_IGNORE;
  // par2 of 0 hurts whatever unit is hit, 1 just the undead and 2 just demons. A unit of another
  // kind, or no unit, gives IGNORE and the missile flies on.
  const struct {
    const char* unit;  // null: no unit
    i32 par2, result;
  } cases[] = {
      {"Q", 0, both},     {"Q", 1, fly},          {"Plain", 0, both}, {"Plain", 2, fly},    {"Plain", 1, fly},
      {"Demon", 2, both}, {"Demon", 1, fly},      {"Undead", 1, both}, {"Undead", 2, fly}, {"Undead", 0, both},
      {nullptr, 0, fly},
  };
  m_row->nSHitPar1 = 0;  // no healing of friends
  for (const auto& c : cases) {
    if (c.unit && !U(c.unit)) continue;  // the kit has no monster of that kind
    SCOPED_TRACE(std::string(c.unit ? c.unit : "none") + " " + std::to_string(c.par2));
    m_row->nSHitPar2 = c.par2;
    EXPECT_EQ(MissSrvHitHealOrHurt(Game(), At(U("P")), c.unit ? U(c.unit) : nullptr), c.result);
    MissilesRemoveAll(Game());
  }
}

TEST_F(MissileHitRows, TheSprayAtTheEndDamagesWhileItFliesAndSpraysOnItsLastFrame) {
  Lines({"new P player 0"});
  m_row->nSHitPar1 = 4;
  Unit* m = At(U("P"));
  ASSERT_NE(m, nullptr);
  // The current frame counts down, so 3 is still in flight and 0 is the last frame.
  MissileSetCurrentFrame(m, 3);
  EXPECT_EQ(MissSrvHitCircleSprayAtEnd(Game(), m, nullptr), MISSILE_HIT_DAMAGE);
  EXPECT_TRUE(m_made.units.empty());
  MissileSetCurrentFrame(m, 0);
  EXPECT_EQ(MissSrvHitCircleSprayAtEnd(Game(), m, nullptr), MISSILE_HIT_END | MISSILE_HIT_DAMAGE);
  ASSERT_EQ(m_made.units.size(), 16u) << "every fourth of 64 directions";
  for (std::size_t i = 0; i < m_made.units.size(); ++i) {
    // The step is 4, so missile i came from direction 4 * i; the sixth one made, i = 5, has
    // direction 20. The user values are unsigned, hence the casts back for negative offsets.
    const MissSrvOffset o = MissSrvCircleOffset(static_cast<i32>(4 * i));
    EXPECT_EQ(static_cast<i32>(MissileGetUserValue1(m_made.units[i])), o.nX) << i;
    EXPECT_EQ(static_cast<i32>(MissileGetUserValue2(m_made.units[i])), o.nY) << i;
  }
}

TEST_F(MissileHitRows, TheMonsterEffectTakesOverAMonsterTheOwnersLevelReaches) {
  Lines({"new P player 0"});
  constexpr i32 kSkill = 180, kMarkState = 10, kShielded = 54, kTakenOver = 56, kTakeOverRow = 11;
  SkillsRecord* skill = DataTablesGetSkillsRecord(kSkill);
  ASSERT_NE(skill, nullptr);
  srvtest::Keep<i16> mark(&skill->nAuratargetstate);
  srvtest::Keep<i32> p2(&skill->nParam2), p5(&skill->nParam5), p6(&skill->nParam6);
  skill->nAuratargetstate = kMarkState;
  skill->nParam5 = 100;
  skill->nParam6 = 0;
  auto* mon = DataTablesGetMonStatsRecord(0);
  ASSERT_NE(mon, nullptr);
  // Monster class 0 is a shared record and every monster below is made from it, so the flag is set
  // before the first spawn and put back at the end.
  srvtest::Keep<u32> flags(&mon->dwFlags);
  mon->dwFlags |= 1u << MONSTATS_FLAG_SWITCHAI;  // the kit's classes keep their own AI
  // Taken when owner level + 1 + par2 exceeds the monster's level, unless the shield state is on:
  // 1 + 1 + 40 = 42 beats 30, while 1 + 1 + 0 = 2 does not.
  const struct {
    i32 ownerLevel, monsterLevel, par2;
    bool shielded, taken;
  } cases[] = {
      {10, 5, 0, false, true}, {1, 30, 0, false, false}, {1, 30, 40, false, true},
      {10, 5, 0, true, false}, {10, 11, 0, false, false},  // 10 + 1 + 0 does not exceed 11
  };
  i32 n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    // A new monster for each case, since the state of a monster taken over would carry into the
    // next.
    const std::string name = "M" + std::to_string(n++);
    Lines({"new " + name + " monster 0"});
    Unit* m = U(name);
    ASSERT_NE(m, nullptr);
    Set(U("P"), 12, c.ownerLevel);
    Set(m, 12, c.monsterLevel);
    if (c.shielded) UnitSetState(m, kShielded, 1);
    skill->nParam2 = c.par2;
    Unit* missile = At(m, 1, kSkill);
    ASSERT_NE(missile, nullptr);
    // The result is 0 whether or not the monster is taken, so the state and the AI control below
    // are what tell the cases apart.
    EXPECT_EQ(MissSrvHitMonsterEffect(Game(), missile, m), 0);
    EXPECT_EQ(UnitHasState(m, kTakenOver) != 0, c.taken);
    auto* control = AiGeneralGetControl(m);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->nState == kTakeOverRow, c.taken);
    MissilesRemoveAll(Game());
  }
}

}  // namespace

namespace {

TEST_F(MissileHitRows, TheStateSkillHitLaysItsStateOnTheOwnersFriendsOnly) {
  Lines({"new P player 0", "new F player 0", "new M monster 0"});
  constexpr i32 kSkill = 180, kState = 10;
  SkillsRecord* skill = DataTablesGetSkillsRecord(kSkill);
  ASSERT_NE(skill, nullptr);
  srvtest::Keep<i16> state(&skill->nAurastate);
  srvtest::Keep<i32> length(&skill->nAuralencalc);
  skill->nAurastate = kState;
  // ParamReading tries values in nParam1 and puts the old one back, so the guard on the next line
  // still saves the original. The length formula then reads as the 200 set below.
  skill->nAuralencalc = ParamReading(U("P"), kSkill, &skill->nParam1);
  srvtest::Keep<i32> p1(&skill->nParam1);
  skill->nParam1 = 200;
  const struct {
    const char* unit;
    bool friendly;
  } cases[] = {{"F", true}, {"P", true}, {"M", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    Unit* u = U(c.unit);
    Unit* m = At(u, 1, kSkill);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MissSrvHitStateSkill(Game(), m, u), 0) << "the missile flies on";
    EXPECT_EQ(UnitHasState(u, kState), c.friendly);
  }
}

}  // namespace

namespace {

// Row 40 rains its sub-missile around the missile's target: n from the
// row's parameters, the radius a quarter of n.
TEST_F(MissileHitRows, TheSkillRainFallsAroundTheTargetNeverBesideTheMissile) {
  Row3(6, 1);
  // M1 stands six squares from P. From P a radius of 12 / 4 = 3 stays at least three squares clear
  // of the missile, so all 12 are made; from M1 the spots near the centre are dropped and just a
  // range can be promised.
  const struct {
    const char* from;  // where the missile stands
    i32 par1;
    bool target;
    std::size_t least, most;  // candidates beside the missile are dropped
    i32 radius;               // the made missiles' target points lie within it of M1
  } cases[] = {
      {"P", 12, true, 12, 12, 3},  {"M1", 12, true, 1, 12, 3}, {"M1", 40, true, 1, 40, 10},
      {"P", 7, true, 1, 1, 0},                                  // a radius below 2: one at the point
      {"P", 1, true, 1, 1, 0},     {"P", 12, false, 0, 0, 0},   // no target point: nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.par1) + (c.target ? " on M1" : " without a target"));
    m_row->nSHitPar1 = c.par1;
    m_row->nSHitPar2 = 0;
    m_made.units.clear();
    Unit* m = At(U(c.from));
    ASSERT_NE(m, nullptr);
    // The target is set on the missile, apart from the unit passed to the hit. The last case still
    // passes M1 as the unit hit and makes nothing, so that unit is no substitute for a target.
    if (c.target) UnitSetTargetUnit(m, U("M1"));
    EXPECT_EQ(MissSrvHitSkillSpread(Game(), m, U("M1")), MISSILE_HIT_END);
    EXPECT_GE(m_made.units.size(), c.least);
    EXPECT_LE(m_made.units.size(), c.most);
    for (Unit* made : m_made.units) {
      auto* path = static_cast<UnitPath*>(made->hPath);
      ASSERT_NE(path, nullptr);
      const i32 tx = PathGetTargetX(path), ty = PathGetTargetY(path);
      EXPECT_LE(std::abs(tx - UnitGetX(U("M1"))), c.radius);
      EXPECT_LE(std::abs(ty - UnitGetY(U("M1"))), c.radius);
      const i64 dx = tx - UnitGetX(m), dy = ty - UnitGetY(m);
      // A squared distance of 4 means two squares: an offset of (1, 1) gives 2 and fails, (2, 0)
      // gives 4 and passes.
      if (c.most > 1) EXPECT_GE(dx * dx + dy * dy, 4) << "never beside the falling missile";
      EXPECT_EQ(SUnitGetOwner(Game(), made), U("P"));
    }
    MissilesRemoveAll(Game());
  }
}

// Row 53 marks the unit while the missile's end frame lies 10 frames or more
// ahead and within the skill's elemental length: the state once, with the
// caster's charged missile riding on the marked unit.
TEST_F(MissileHitRows, TheTimedMarkerMarksAUnitOnceWithTheCastersMissile) {
  Row3(3, 2);
  constexpr i32 kSkill = 180, kMarkState = 10;
  SkillsRecord* skill = DataTablesGetSkillsRecord(kSkill);
  ASSERT_NE(skill, nullptr);
  srvtest::Keep<SkillsRecord> keep(skill);
  skill->nAuratargetstate = kMarkState;
  skill->nSrvmissilea = static_cast<i16>(Row("kitpoison"));
  skill->nELen = 100;
  // With no growth by level and no formula, the elemental length is a flat 100 frames.
  skill->nELevLen1 = skill->nELevLen2 = skill->nELevLen3 = 0;
  skill->nELenSymPerCalc = -1;
  // The order matters: the third case leaves its state on M1, and the fourth relies on it.
  const struct {
    const char* unit;
    i32 ahead;  // the missile's end frame less the current frame
    i32 result;
    bool marked;
  } cases[] = {
      {"M1", 9, MISSILE_HIT_END, false},      // too close to its end
      {"M1", 101, MISSILE_HIT_END, false},    // past the elemental length
      {"M1", 50, MISSILE_HIT_DAMAGE, true},   // marked, with a missile
      {"M1", 60, MISSILE_HIT_DAMAGE, false},  // already marked: no second missile
      {"M2", 10, MISSILE_HIT_DAMAGE, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.ahead));
    Unit* u = U(c.unit);
    const bool before = UnitHasState(u, kMarkState);
    m_made.units.clear();
    Unit* m = At(u, 1, kSkill);
    ASSERT_NE(m, nullptr);
    // User value 1 holds the end as an absolute frame number, not as a count of frames left.
    MissileSetUserValue1(m, static_cast<u32>(Game()->nFrame + c.ahead));
    EXPECT_EQ(MissSrvHitTimedEffect(Game(), m, u), c.result);
    EXPECT_EQ(UnitHasState(u, kMarkState) != 0, before || c.marked);
    ASSERT_EQ(m_made.units.size(), c.marked ? 1u : 0u);
    if (!c.marked) continue;
    Unit* rider = m_made.units[0];
    EXPECT_EQ(static_cast<i32>(rider->dwClassId), Row("kitpoison"));
    // The marked unit owns the rider, so the caster is kept in the user values: its type in the
    // first, its id in the second.
    EXPECT_EQ(SUnitGetOwner(Game(), rider), u);
    EXPECT_EQ(MissileGetUserValue1(rider), static_cast<u32>(UNIT_PLAYER));
    EXPECT_EQ(MissileGetUserValue2(rider), U("P")->dwUnitId);
    // The rider lasts as long as the first missile had left, 50 frames for M1 and 10 for M2.
    EXPECT_EQ(MissileGetTotalFrames(rider), c.ahead);
  }
  EXPECT_EQ(MissSrvHitTimedEffect(Game(), At(U("M1"), 1, kSkill), nullptr), MISSILE_HIT_END) << "no unit";
}

}  // namespace
