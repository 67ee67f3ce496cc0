// The paladin's rows: an aura pulse's length from its aligned period, the
// cold-effect floor of a slowing aura, passives that need mana beyond the
// pulse's cost, and a conversion that scales a stronger monster down and
// gives it back.
#include "ItemKit.h"
#include "MissileKit.h"

#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include <string>
#include <tuple>

#include "VqCommon/UNITS/UnitSearch.h"

#include "VqGame/SKILLS/SkilPal.h"
#include "VqGame/SKILLS/SkillServices.h"

#include "VqGame/SKILLS/Skills.h"

namespace {

using namespace missiletest;

constexpr i32 kSkill = 180;
constexpr i32 kOwnState = 14, kTargetState = 15;
constexpr i32 kStatLife = 6, kStatMaxLife = 7, kStatMana = 8, kStatMaxMana = 9, kStatLevel = 12;
constexpr i32 kStatVelocity = 67;

class PaladinSkills : public MissileKit {
 protected:
  SkillsRecord* m_row = nullptr;
  void SetUp() override {
    MissileKit::SetUp();
    m_row = DataTablesGetSkillsRecord(kSkill);
    ASSERT_NE(m_row, nullptr);
    m_saved = *m_row;
  }
  void TearDown() override {
    if (m_row) *m_row = m_saved;
    MissileKit::TearDown();
  }
  // The row's formulas: calc1 reads "Param1", the other read "Param3".
  void Formulas(Unit* caster) {
    m_row->nParam2 = 1;  // keeps the kit's mixed formula from passing for the first
    m_first = ParamReading(caster, kSkill, &m_row->nParam1);
    m_row->nParam2 = 0;
    m_third = ParamReading(caster, kSkill, &m_row->nParam3);
  }
  i32 m_first = -1, m_third = -1;

 private:
  SkillsRecord m_saved{};
};

// "perdelay" 3 counts as 5: a pulse at frame 101 is followed by one at 106
// and its states last 6 frames, to 107.
TEST_F(PaladinSkills, APulseLastsUntilJustAfterTheNextAlignedOne) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  Formulas(p);
  m_row->nPerdelay = m_first;
  m_row->nParam1 = 3;
  m_row->nAurastate = kOwnState;
  m_row->nAuratargetstate = -1;
  m_row->nAurastat1 = -1;
  m_row->nMana = 0;
  Game()->nFrame = 101;
  EXPECT_EQ(SkillsGetNextPulseFrame(Game(), p, m_row, kSkill, 1), 106);
  ASSERT_EQ(SrvDoAura(Game(), p, kSkill, 1), 1);
  StatList* list = StatsGetListWithState(p, kOwnState);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(StatsListGetExpireFrame(list), 107);
  EXPECT_EQ(StatsListGetStat(list, 350, 0), kSkill);
}

// A slowing aura of -80 stops at the monster's cold-effect floor of -50,
// and at -80 against a unit whose floor is lower.
TEST_F(PaladinSkills, ASlowingAuraStopsAtTheColdEffectFloor) {
  Lines({"new P player 0", "new M monster 0"});
  Unit* p = U("P");
  Unit* m = U("M");
  ASSERT_TRUE(m_session->World().MoveTo(m, UnitGetX(p) + 2, UnitGetY(p)));
  MonStatsRecord* kind = DataTablesGetMonStatsRecord(static_cast<i32>(m->dwClassId));
  ASSERT_NE(kind, nullptr);
  srvtest::Keep<u8> floor(&kind->nColdEffect[Game()->bDifficulty]);
  Formulas(p);
  m_row->nAurastate = kOwnState;
  m_row->nAuratargetstate = kTargetState;
  m_row->nAurastat1 = kStatVelocity;
  m_row->nAurastat2 = -1;
  m_row->nAurastatcalc1 = m_first;
  m_row->nAurarangecalc = m_third;
  m_row->nParam3 = 10;
  m_row->nAurafilter = 0;
  m_row->nMana = 0;
  for (const auto& [coldEffect, value, laid] : {std::tuple{-50, -80, -50}, std::tuple{-90, -80, -80}}) {
    SCOPED_TRACE(coldEffect);
    kind->nColdEffect[Game()->bDifficulty] = static_cast<u8>(static_cast<i8>(coldEffect));
    m_row->nParam1 = value;
    ASSERT_EQ(SrvDoAura(Game(), p, kSkill, 1), 1);
    StatList* list = StatsGetListWithState(m, kTargetState);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(StatsListGetStat(list, kStatVelocity, 0), laid);
  }
}

// With exactly the cost in mana the pulse lays its aura stats but not the
// passives; one point more brings them; a pulse that reached nobody costs
// nothing.
TEST_F(PaladinSkills, PassivesNeedManaBeyondTheCost) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  Formulas(p);
  constexpr i32 kAuraStat = 2, kPassiveStat = 19;  // dexterity, to-hit
  m_row->nAurastate = kOwnState;
  m_row->nAuratargetstate = -1;
  m_row->nAurastat1 = kAuraStat;
  m_row->nAurastat2 = -1;
  m_row->nAurastatcalc1 = m_first;
  m_row->nPassivestat1 = kPassiveStat;
  m_row->nPassivestat2 = -1;
  m_row->nPassivecalc1 = m_third;
  m_row->nPassivestate = 0;
  m_row->nParam1 = 7;
  m_row->nParam3 = 9;
  m_row->nMana = 4;
  m_row->nLvlmana = 0;
  m_row->nManashift = 8;
  const i32 cost = SkillsGetManaCost(kSkill, 1);
  ASSERT_GT(cost, 0);
  StatsSetUnitStat(p, kStatMaxMana, 100 * 256, 0);
  for (const auto& [mana, passive] : {std::pair{cost, false}, std::pair{cost + 256, true}}) {
    SCOPED_TRACE(mana);
    SkillsRemoveStateGroup(p, kOwnState, 1);
    StatsSetUnitStat(p, kStatMana, mana, 0);
    ASSERT_EQ(SrvDoAura(Game(), p, kSkill, 1), 1);
    StatList* list = StatsGetListWithState(p, kOwnState);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(StatsListGetStat(list, kAuraStat, 0), 7);
    EXPECT_EQ(StatsListGetStat(list, kPassiveStat, 0), passive ? 9 : 0);
    EXPECT_EQ(StatsGetUnitStat(p, kStatMana, 0), mana) << "the target state is none: nothing paid";
  }
}

// A level-30 monster turned by a level-10 caster keeps a third of its life
// and level 10; when the conversion ends it is level 30 again with its old
// maximum life.
TEST_F(PaladinSkills, AConvertedMonsterIsScaledDownAndGivenBack) {
  Lines({"new P player 0", "new M monster 0", "stat P 12 10", "stat M 12 30", "stat M 7 76800", "stat M 6 76800"});
  Unit* p = U("P");
  Unit* m = U("M");
  ASSERT_TRUE(m_session->World().MoveTo(m, UnitGetX(p) + 1, UnitGetY(p)));
  PathSetTargetUnit(static_cast<UnitPath*>(p->hPath), m);
  MonStatsRecord* kind = DataTablesGetMonStatsRecord(static_cast<i32>(m->dwClassId));
  ASSERT_NE(kind, nullptr);
  srvtest::Keep<u32> flags(&kind->dwFlags);
  kind->dwFlags |= 1u << MONSTATS_FLAG_SWITCHAI;  // a class whose AI may be taken over
  m->dwFlags |= 0x4;  // targetable
  Formulas(p);
  m_row->nCalc1 = m_first;
  m_row->nParam1 = 100;  // always converts
  m_row->nAuratargetstate = kTargetState;
  m_row->nAuralencalc = m_third;
  m_row->nParam3 = 500;
  DamageRecord record{};
  SUnitDmgCheckFatal(Game(), p, m, &record, 0);
  ASSERT_NE(SUnitDmgGetPendingHit(p, m), nullptr);
  ASSERT_EQ(SrvDoConvert(Game(), p, kSkill, 1), 1);
  ASSERT_TRUE(UnitHasState(m, kTargetState)) << "the kit monster can be converted";
  EXPECT_EQ(UnitGetAlignment(m), 2);
  EXPECT_EQ(StatsGetUnitStat(m, kStatLevel, 0), 10);
  EXPECT_EQ(StatsGetUnitBaseStat(m, kStatMaxLife, 0), 100 * 256);
  EXPECT_EQ(StatsGetUnitStat(m, kStatLife, 0), 100 * 256);
  StatList* list = StatsGetListWithState(m, kTargetState);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(StatsListGetExpireFrame(list), Game()->nFrame + 500);
  SkillsEndConversion(m, kTargetState, list);
  EXPECT_EQ(UnitGetAlignment(m), 0);
  EXPECT_EQ(StatsGetUnitStat(m, kStatLevel, 0), 30);
  EXPECT_EQ(StatsGetUnitBaseStat(m, kStatMaxLife, 0), 300 * 256);
  EXPECT_EQ(StatsGetUnitStat(m, kStatLife, 0), 300 * 256);
}

// A healing corpse is eaten for calc2 life and calc3 mana, each capped at
// its maximum, and is marked so the searches pass it by; a living monster
// is no corpse.
TEST_F(PaladinSkills, ACorpseIsEatenForLifeAndMana) {
  Lines({"new P player 0", "new M monster 0", "stat P 7 25600", "stat P 6 2560", "stat P 9 2560", "stat P 8 0"});
  Unit* p = U("P");
  Unit* m = U("M");
  auto* look = const_cast<MonStats2Record*>(DataTablesGetMonStats2Record(static_cast<i32>(m->dwClassId)));
  ASSERT_NE(look, nullptr);
  srvtest::Keep<u32> flags(&look->dwFlags);
  look->dwFlags |= 1u << 7;  // its corpse can be chosen
  Formulas(p);
  m_row->nCalc2 = m_first;
  m_row->nCalc3 = m_third;
  m_row->nParam1 = 30;  // life points
  m_row->nParam3 = 50;  // mana points, more than the maximum of 10
  EXPECT_EQ(SkillsConsumeCorpseHeal(Game(), p, m, kSkill, 1, 1), 0) << "alive";
  SUnitDmgKillUnit(Game(), m, p, 1);
  m->dwMode = 12;  // its death played out: the corpse lies
  EXPECT_EQ(SkillsConsumeCorpseHeal(Game(), p, m, kSkill, 1, 1), 1);
  EXPECT_EQ(StatsGetUnitStat(p, kStatLife, 0), 40 * 256);
  EXPECT_EQ(StatsGetUnitStat(p, kStatMana, 0), 10 * 256);
  EXPECT_TRUE(UnitHasState(m, 99));
  EXPECT_EQ(m->dwFlags & 0x6u, 0u);
}

using AuraPulses = PaladinSkills;

// Held in the right hand, the aura's pulse event lays its state on the
// caster and the monster beside her, each pulse renewing it to one frame
// past the next; put away, both states end one frame after the pulse that
// did not come.
TEST_F(AuraPulses, ARightHandAuraIsRenewedEachPulseAndFadesAfterASwitch) {
  constexpr i32 kAura = 184;  // perdelay 25, aurastatcalc1 lvl*2
  SkillsRecord* aura = DataTablesGetSkillsRecord(kAura);
  ASSERT_NE(aura, nullptr);
  srvtest::Keep<SkillsRecord> keep(aura);
  Lines({"new P player 1", "skill P 184 2", "hand P right 184", "new M monster 0"});
  Unit* p = U("P");
  Unit* m = U("M");
  ASSERT_TRUE(m_session->World().MoveTo(m, UnitGetX(p) + 2, UnitGetY(p)));
  aura->nSrvdofunc = 65;
  aura->nAurastat1 = 2;  // dexterity: stat 0 is never an aura's
  aura->nAuratargetstate = kTargetState;
  aura->nAurafilter = 0;
  aura->nMana = 0;
  aura->nAurarangecalc = ParamReading(p, kAura, &aura->nParam3);
  aura->nParam3 = 10;
  const i32 own = aura->nAurastate;
  Lines({"frames " + std::to_string(100 - Game()->nFrame), "aura P 184", "frames 2"});
  const struct {
    i32 frames;
    bool on;
    i32 expiry;
  } steps[] = {{0, true, 127}, {25, true, 152}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.expiry);
    Lines({"frames " + std::to_string(s.frames)});
    for (Unit* u : {p, m}) {
      StatList* list = StatsGetListWithState(u, u == p ? own : kTargetState);
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(StatsListGetExpireFrame(list), s.expiry);
      EXPECT_EQ(StatsListGetStat(list, 2, 0), 4) << "level 2 doubled";
    }
  }
  Lines({"hand P right 0", "frames 24"});
  EXPECT_TRUE(UnitHasState(m, kTargetState)) << "until one frame past the missed pulse";
  Lines({"frames 3"});
  EXPECT_FALSE(UnitHasState(p, own));
  EXPECT_FALSE(UnitHasState(m, kTargetState));
}

}  // namespace

namespace {

// The kit's melee row with the charge's start and do rows.
class ChargeRow {
 public:
  ChargeRow() : m_row(DataTablesGetSkillsRecord(kStrike)), m_keep(m_row) {
    m_row->nSrvstfunc = 31;
    m_row->nSrvdofunc = 67;
    m_row->nParam1 = 100;
  }
  static constexpr i32 kStrike = 181;  // anim A1
  SkillsRecord* m_row;

 private:
  srvtest::Keep<SkillsRecord> m_keep;
};

i32 Distance(Unit* a, Unit* b) { return UnitGetDistanceToPoint(a, UnitGetX(b), UnitGetY(b)); }

}  // namespace

// The start: a target in reach is struck at once (a plain attack takes the
// skill's place), one farther off is charged at (flags 0x1001, state 18, its
// type and id remembered), and with nowhere to run the charge has arrived at
// nobody.
TEST_F(PaladinSkills, TheStartStrikesRunsOrArrivesAtNobody) {
  ChargeRow charge;
  Lines({"new P player 0", "new F monster 0", "skill P 181 1"});
  Unit* p = U("P");
  Unit* f = U("F");
  const struct {
    const char* name;
    i32 dx;  // of F from P; 0: P aims at its own square
    u32 flags;
    i32 type, id;  // remembered; id -1 for F's
    bool replaced;
  } cases[] = {{"in reach", 1, 0, -2, 0, true}, {"far", 8, 0x1001, UNIT_MONSTER, -1, false},
               {"no path", 0, 0, 6, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.dx) ASSERT_TRUE(m_session->World().MoveTo(f, UnitGetX(p) + c.dx, UnitGetY(p)));
    Skill* skill = UseSkill(p, ChargeRow::kStrike);
    SkillsSetFlags(skill, 0x4);
    SkillsSetSkillVar1(skill, -2);
    auto* path = static_cast<UnitPath*>(p->hPath);
    if (c.dx) {
      PathSetTargetUnit(path, f);
    } else {
      PathSetTargetUnit(path, nullptr);
      PathSetTargetCoords(path, UnitGetX(p), UnitGetY(p));
    }
    ASSERT_EQ(SrvStCharge(Game(), p, ChargeRow::kStrike, 1), 1);
    EXPECT_EQ(UnitGetUsedSkill(p) != skill, c.replaced);
    if (c.replaced) continue;
    EXPECT_EQ(SkillsGetFlags(skill), c.flags);
    EXPECT_EQ(SkillsGetSkillVar1(skill), c.type);
    EXPECT_EQ(SkillsGetSkillVar2(skill), c.id < 0 ? static_cast<i32>(f->dwUnitId) : c.id);
    EXPECT_EQ(UnitHasState(p, 18) != 0, c.flags != 0);
    UnitSetState(p, 18, 0);
  }
}

// A run that never reaches its target gives up after 250 frames as a charge
// that arrived at nobody; one whose path ended finds no one else in reach.
TEST_F(PaladinSkills, ARunThatNeverArrivesEndsWithoutATarget) {
  ChargeRow charge;
  Lines({"new P player 0", "new F monster 0", "skill P 181 1"});
  Unit* p = U("P");
  Unit* f = U("F");
  ASSERT_TRUE(m_session->World().MoveTo(f, UnitGetX(p) + 12, UnitGetY(p)));
  const i32 life = StatsGetUnitStat(f, kStatLife, 0);
  const struct {
    const char* name;
    u32 flags;
    i32 ran;  // frames since the start
    i32 result;
    u32 after;
  } cases[] = {{"running", 0x1001, 10, 1, 0x1001}, {"at 250 frames", 0x1001, 250, 1, 0x1001},
               {"past 250 frames", 0x1001, 251, 0, 0}, {"path over", 0x1003, 10, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Skill* skill = UseSkill(p, ChargeRow::kStrike);
    SkillsSetFlags(skill, c.flags);
    SkillsSetSkillVar1(skill, UNIT_MONSTER);
    SkillsSetSkillVar2(skill, static_cast<i32>(f->dwUnitId));
    SkillsSetSkillParamX(skill, Game()->nFrame - c.ran);
    EXPECT_EQ(SrvDoCharge(Game(), p, ChargeRow::kStrike, 1), c.result);
    EXPECT_EQ(SkillsGetFlags(skill), c.after);
    if (c.after == 0) EXPECT_EQ(SkillsGetSkillVar1(skill) == 6, c.ran > 250);
    EXPECT_EQ(StatsGetUnitStat(f, kStatLife, 0), life) << "nobody struck";
  }
}

// Used as a player uses it, the charge moves her a square or more a frame
// toward a monster eight squares off, never away, and strikes it on
// arrival; the mode ends after the strike.
TEST_F(PaladinSkills, AChargeRunsToItsTargetAndStrikesOnArrival) {
  ChargeRow charge;
  Lines({"new P player 0", "new F monster 0", "stat F 7 2560000", "stat F 6 2560000", "stat P 19 100000",
         "skill P 181 1"});
  Unit* p = U("P");
  Unit* f = U("F");
  ASSERT_TRUE(m_session->World().MoveTo(f, UnitGetX(p) + 8, UnitGetY(p)));
  const std::string used = Run("use P 181 on F");
  ASSERT_EQ(used.rfind("use 1", 0), 0u) << used;
  Skill* skill = UnitGetUsedSkill(p);
  ASSERT_NE(skill, nullptr);
  EXPECT_EQ(SkillsGetFlags(skill), 0x1001u);
  i32 last = Distance(p, f), closer = 0, frames = 0;
  while (SkillsGetFlags(skill) & 0x1 && frames < 100) {
    Run("frames 1");
    ++frames;
    EXPECT_LE(Distance(p, f), last);
    closer += Distance(p, f) < last;
    last = Distance(p, f);
  }
  EXPECT_EQ(SkillsGetFlags(skill), 0u) << "arrived";
  EXPECT_GE(closer, 3) << "one step a frame, not a jump";
  EXPECT_LE(frames, 40);
  EXPECT_FALSE(UnitHasState(p, 18));
  for (i32 i = 0; i < 40 && StatsGetUnitStat(f, kStatLife, 0) == 2560000; ++i) Run("frames 1");
  EXPECT_LT(StatsGetUnitStat(f, kStatLife, 0), 2560000) << "struck on arrival";
  for (i32 i = 0; i < 60 && p->dwMode != 1; ++i) Run("frames 1");
  EXPECT_EQ(p->dwMode, 1u) << "the mode ends";
}

// The shield strike: a player needs a shield and a target in reach, and then
// always hits for the shield's damage with the row's stun, whatever her roll;
// a monster strikes with its own damage.
TEST_F(PaladinSkills, TheShieldStrikeNeedsAShieldAndNeverMisses) {
  Lines({"new P player 0", "new M monster 0", "stat M 7 2560000", "stat M 6 2560000", "new S monster 0"});
  Unit* p = U("P");
  Unit* m = U("M");
  ASSERT_TRUE(m_session->World().MoveTo(m, UnitGetX(p) + 1, UnitGetY(p)));
  ASSERT_TRUE(m_session->World().MoveTo(U("S"), UnitGetX(p) + 9, UnitGetY(p)));
  ItemsRecord* shield = DataTablesGetItemsRecord(srvtest::ItemRowOf("shd"));
  ASSERT_NE(shield, nullptr);
  srvtest::Keep<ItemsRecord> keep(shield);
  shield->nMindam = 40;
  shield->nMaxdam = 40;
  Formulas(p);
  m_row->nCalc1 = -1;
  m_row->nCalc2 = m_first;
  m_row->nParam1 = 12;  // stun frames
  m_row->nEType = 0;
  const struct {
    const char* name;
    const char* target;
    bool wears;
    i32 result;
  } cases[] = {{"no shield", "M", false, 0}, {"out of reach", "S", true, 0}, {"struck", "M", true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.wears) {
      ASSERT_NE(srvtest::WearNew(Game(), p, "shd", 5, 1), nullptr);
      ASSERT_EQ(SrvStHasShield(Game(), p, kSkill, 1), 1);
    }
    PathSetTargetUnit(static_cast<UnitPath*>(p->hPath), U(c.target));
    p->tSeed = SeedRolling(true);
    const i32 life = StatsGetUnitStat(m, kStatLife, 0);
    EXPECT_EQ(SrvDoShieldStrike(Game(), p, kSkill, 1), c.result);
    EXPECT_EQ(StatsGetUnitStat(m, kStatLife, 0) < life, c.result == 1) << "a roll to miss still hits";
  }
}
