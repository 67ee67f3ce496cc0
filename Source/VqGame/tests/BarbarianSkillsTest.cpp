// The weapon-strike class's rows: the potion table and its roll, corpse
// searches that work once a corpse, the spin's pace, the missile a corpse's
// size picks, the leap's landing within its range, and the strike states.
#include <algorithm>
#include <vector>

#include "MissileKit.h"

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/SKILLS/SkillBar.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

using namespace missiletest;

using BarbarianSkills = MissileKit;

// A kit skill row the tests give the columns they read.
constexpr i32 kSkill = 180;
constexpr i32 kStateSearched = 118, kStateCorpseUsed = 104, kStatStacks = 169;
constexpr i32 kBuffState = 38;

i32 CountOf(KGAMEDATA* game, u32 type, i32 classId = -1) {
  i32 n = 0;
  Unit** table = SUnitGetTable(game, type);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
    for (Unit* u = table[b]; u; u = SUnitGetNextInHash(u)) n += classId < 0 || static_cast<i32>(u->dwClassId) == classId;
  return n;
}

// A kit monster laid down as a corpse that can be searched and used.
struct Corpse {
  Unit* unit;
  MonStats2Record* m2;
  srvtest::Keep<u32> flags;
  Corpse(Unit* u, u32 extra)
      : unit(u), m2(DataTablesGetMonStats2Record(u->dwClassId)), flags(&m2->dwFlags) {
    m2->dwFlags = (m2->dwFlags & ~(MONSTATS2_SMALL | MONSTATS2_LARGE)) | MONSTATS2_CORPSESEL | MONSTATS2_SOFT | extra;
    u->dwMode = 12;
  }
};

void Aim(Unit* unit, Unit* target) { PathSetTargetUnit(static_cast<UnitPath*>(unit->hPath), target); }

// The landing footprint a leap start stamped, taken away again.
void StampLeapBack(Unit* unit, Skill* skill) {
  const i32 x = SkillsGetSkillVar1(skill), y = SkillsGetSkillVar2(skill);
  if (GameRoom* room = RoomFindContainingPoint(UnitGetRoom(unit), x, y))
    CollisionRemoveUnitFootprint(room, x, y, PathGetUnitPattern(unit), 0x80);
  SUnitClearStateAndMaybeKill(unit, 0);
}

// The table's rows by act + 5 x difficulty, each of its three kinds.
TEST_F(BarbarianSkills, ThePotionTableGivesEachActAndDifficultyItsCodes) {
  const struct {
    i32 row;
    const char *health, *mana, *rejuvenation;
  } rows[] = {{0, "hp2 ", "mp2 ", "rvs "},  {1, "hp3 ", "mp3 ", "rvs "},  {2, "hp3 ", "mp3 ", "rvs "},
              {3, "hp4 ", "mp4 ", "rvl "},  {5, "hp4 ", "mp4 ", "rvl "},  {6, "hp4 ", "mp5 ", "rvl "},
              {7, "hp5 ", "mp5 ", "rvl "},  {14, "hp5 ", "mp5 ", "rvl "}};
  auto code = [](const char* s) {
    return static_cast<u32>(s[0]) | static_cast<u32>(s[1]) << 8 | static_cast<u32>(s[2]) << 16 |
           static_cast<u32>(s[3]) << 24;
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(SkillsPotionCodeAt(r.row, 0), code(r.health));
    EXPECT_EQ(SkillsPotionCodeAt(r.row, 1), code(r.mana));
    EXPECT_EQ(SkillsPotionCodeAt(r.row, 2), code(r.rejuvenation));
  }
  EXPECT_EQ(SkillsPotionCodeAt(15, 0), 0u) << "beyond the last row";
  EXPECT_EQ(SkillsPotionCodeAt(-1, 0), 0u);
  EXPECT_EQ(SkillsPotionCodeAt(0, 3), 0u);
}

// The kind follows "Param3" and "Param4"; both 0 always give healing, and
// the difficulty moves the row by five.
TEST_F(BarbarianSkills, ThePotionKindFollowsItsTwoShares) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<i32> p3(&row->nParam3), p4(&row->nParam4);
  srvtest::Keep<u8> difficulty(&Game()->bDifficulty);
  const i32 act = DungeonGetActFromLevelId(DungeonGetLevelId(UnitGetRoom(p)));
  ASSERT_GE(act, 0);
  ASSERT_LE(act, 4);
  const struct {
    i32 mana, rejuvenation, kind;
  } shares[] = {{0, 0, 0}, {100, 0, 1}, {0, 100, 2}, {-5, 0, 0}};
  for (u8 d = 0; d < 3; ++d) {
    Game()->bDifficulty = d;
    for (const auto& s : shares) {
      SCOPED_TRACE(testing::Message() << "difficulty " << i32{d} << " shares " << s.mana << "/" << s.rejuvenation);
      row->nParam3 = s.mana;
      row->nParam4 = s.rejuvenation;
      for (i32 i = 0; i < 20; ++i) EXPECT_EQ(SkillsPickPotionCode(p, Game(), kSkill), SkillsPotionCodeAt(act + 5 * d, s.kind));
    }
  }
}

// A corpse gives once: the second search of either kind is refused and
// makes nothing; a corpse that is not soft holds nothing to find.
TEST_F(BarbarianSkills, ACorpseIsSearchedOnce) {
  Lines({"new P player 0", "new M monster 0"});
  Unit* p = U("P");
  ASSERT_TRUE(m_session->World().MoveTo(U("M"), UnitGetX(p) + 2, UnitGetY(p)));
  SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<i32> calc1(&row->nCalc1), p1(&row->nParam1), p3(&row->nParam3), p4(&row->nParam4);
  row->nCalc1 = ParamReading(p, kSkill, &row->nParam1);
  row->nParam1 = 100;  // always finds
  row->nParam3 = row->nParam4 = 0;
  Corpse corpse(U("M"), 0);
  Aim(p, corpse.unit);
  EXPECT_EQ(SrvStRequireValuedCorpse(Game(), p, kSkill, 1), 1);
  EXPECT_EQ(SrvStRequireUsableCorpse(Game(), p, kSkill, 1), 1);
  const i32 items = CountOf(Game(), UNIT_ITEM);
  EXPECT_EQ(SrvDoFindPotion(Game(), p, kSkill, 1), 1);
  EXPECT_TRUE(UnitHasState(corpse.unit, kStateSearched));
  EXPECT_EQ(CountOf(Game(), UNIT_ITEM), items + 1) << "a potion lies by the corpse";
  EXPECT_EQ(SrvStRequireValuedCorpse(Game(), p, kSkill, 1), 0) << "searched";
  EXPECT_EQ(SrvDoFindPotion(Game(), p, kSkill, 1), 0);
  EXPECT_EQ(SrvDoFindItem(Game(), p, kSkill, 1), 0);
  EXPECT_EQ(CountOf(Game(), UNIT_ITEM), items + 1) << "nothing more";
  // Not soft: nothing to find, but still a usable corpse.
  UnitSetState(corpse.unit, kStateSearched, 0);
  corpse.m2->dwFlags &= ~MONSTATS2_SOFT;
  EXPECT_EQ(SrvStRequireValuedCorpse(Game(), p, kSkill, 1), 0);
  EXPECT_EQ(SrvStRequireUsableCorpse(Game(), p, kSkill, 1), 1);
  // A living monster is no corpse.
  corpse.unit->dwMode = 1;
  EXPECT_EQ(SrvStRequireUsableCorpse(Game(), p, kSkill, 1), 0);
  EXPECT_EQ(SrvDoFindItem(Game(), p, kSkill, 1), 0);
}

// The corpse's size picks the missile, large before small, and the corpse
// is used up.
TEST_F(BarbarianSkills, TheCorpseMissileFollowsTheCorpsesSize) {
  const i32 a = 3, b = 1, c = 2;
  ASSERT_NE(a, b);
  ASSERT_NE(a, c);
  const struct {
    u32 size;
    i32 missile;
  } cases[] = {{0, a}, {MONSTATS2_SMALL, b}, {MONSTATS2_LARGE, c}, {MONSTATS2_SMALL | MONSTATS2_LARGE, c}};
  Lines({"new P player 0"});
  Unit* p = U("P");
  SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<i16> mA(&row->nSrvmissilea), mB(&row->nSrvmissileb), mC(&row->nSrvmissilec);
  row->nSrvmissilea = static_cast<i16>(a);
  row->nSrvmissileb = static_cast<i16>(b);
  row->nSrvmissilec = static_cast<i16>(c);
  i32 n = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.size);
    const std::string name = "C" + std::to_string(n++);
    Lines({"new " + name + " monster 0"});
    ASSERT_TRUE(m_session->World().MoveTo(U(name), UnitGetX(p) + 3, UnitGetY(p) + n));
    Corpse corpse(U(name), k.size);
    Aim(p, corpse.unit);
    const i32 before = CountOf(Game(), UNIT_MISSILE, k.missile);
    EXPECT_EQ(SrvDoCorpseMissile(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(CountOf(Game(), UNIT_MISSILE, k.missile), before + 1);
    EXPECT_TRUE(UnitHasState(corpse.unit, kStateCorpseUsed));
    EXPECT_TRUE(UnitHasState(corpse.unit, kStateSearched));
  }
}

// The spin's interval by the weapon's speed value, at each bound.
TEST_F(BarbarianSkills, TheSpinsPaceFollowsTheWeaponsSpeed) {
  const struct {
    i32 speed, frames;
  } pace[] = {{-10, 4}, {11, 4}, {12, 6}, {14, 6}, {15, 8}, {17, 8}, {18, 10}, {19, 10},
              {20, 12}, {22, 12}, {23, 14}, {25, 14}, {26, 16}, {200, 16}};
  for (const auto& s : pace) EXPECT_EQ(SkillsSpinIntervalForSpeed(s.speed), s.frames) << s.speed;
}

// Without the expansion every step strikes once; with it the first hit is
// paced four frames on, then every six frames with a weapon of speed 14, a
// late step pacing from now.
TEST_F(BarbarianSkills, TheSpinStrikesAtItsPace) {
  Lines({"new P player 0", "skill P 180 1"});
  Unit* p = U("P");
  Skill* skill = SkillsGetSkillByIdAndOwner(p, kSkill, -1);
  ASSERT_NE(skill, nullptr);
  srvtest::Keep<u32> expansion(&Game()->bExpansion);
  Game()->bExpansion = 0;
  for (i32 i = 0; i < 5; ++i) EXPECT_EQ(SkillsSpinHitCount(p, Game(), skill), 1);
  Game()->bExpansion = 1;
  Unit* weapon = PlayerGetSkillWeapon(p);
  ASSERT_NE(weapon, nullptr) << "the kit's figure holds a weapon";
  ItemsRecord* item = DataTablesGetItemsRecord(weapon->dwClassId);
  ASSERT_NE(item, nullptr);
  srvtest::Keep<i32> speed(&item->nSpeed);
  item->nSpeed = 14;
  SkillsSetSkillVar4(skill, 0);
  const i32 start = Game()->nFrame;
  const struct {
    i32 at, hits, next;
  } steps[] = {{0, 1, 4}, {1, 0, 4}, {3, 0, 4}, {4, 1, 10}, {9, 0, 10}, {10, 1, 16}, {40, 1, 46}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.at);
    Game()->nFrame = start + s.at;
    EXPECT_EQ(SkillsSpinHitCount(p, Game(), skill), s.hits);
    EXPECT_EQ(SkillsGetSkillVar4(skill), start + s.next);
  }
  EXPECT_FALSE(SkillsHasTwoWeapons(p)) << "one weapon";
}

// A leap beyond its range lands at the range; a straight line blocked takes
// a side step; with every line blocked the leap is refused.
TEST_F(BarbarianSkills, ALeapLandsWithinItsRangeOrASideStep) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<i32> range(&row->nAurarangecalc), p1(&row->nParam1);
  row->nAurarangecalc = ParamReading(p, kSkill, &row->nParam1);
  row->nParam1 = 6;
  const i32 ux = UnitGetX(p), uy = UnitGetY(p);
  GameRoom* room = UnitGetRoom(p);
  ASSERT_NE(room, nullptr);
  i32 x = ux + 20, y = uy;
  ASSERT_EQ(SkillsClampLeapPoint(kSkill, p, 1, &x, &y), 1);
  EXPECT_LE(UnitGetDistanceToPoint(p, x, y), 6);
  EXPECT_GE(x, ux + 4) << "pulled back along the line";
  // A wall square in the middle of the straight line.
  CollisionSetFlagsAt(room, ux + 3, uy, 0x4);
  x = ux + 5;
  y = uy;
  ASSERT_EQ(SkillsClampLeapPoint(kSkill, p, 1, &x, &y), 1);
  EXPECT_NE(y, uy) << "a side step";
  EXPECT_LE(UnitGetDistanceToPoint(p, x, y), 6);
  // A wall across every line.
  for (i32 dy = -6; dy <= 6; ++dy) CollisionSetFlagsAt(room, ux + 3, uy + dy, 0x4);
  x = ux + 5;
  y = uy;
  EXPECT_EQ(SkillsClampLeapPoint(kSkill, p, 1, &x, &y), 0);
  EXPECT_EQ(x, ux + 5) << "a refused point is left as it was";
  for (i32 dy = -6; dy <= 6; ++dy) CollisionClearFlagsAt(room, ux + 3, uy + dy, 0x4);
}

// Each hit of the alternating strikes lifts the state one level up to the
// skill's; a miss leaves it where it is.
TEST_F(BarbarianSkills, TheStrikeStateGrowsWithHitsUpToTheLevel) {
  Lines({"new P player 0", "skill P 180 3"});
  Unit* p = U("P");
  SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<i16> state(&row->nAurastate), stat(&row->nAurastat1);
  srvtest::Keep<i32> len(&row->nAuralencalc), p1(&row->nParam1);
  row->nAurastate = kBuffState;
  row->nAurastat1 = -1;
  row->nAuralencalc = ParamReading(p, kSkill, &row->nParam1);
  row->nParam1 = 50;
  Skill* skill = SkillsGetSkillByIdAndOwner(p, kSkill, -1);
  ASSERT_NE(skill, nullptr);
  UnitSetUsedSkill(p, skill);
  const struct {
    bool hit;
    i32 stacks;  // -1: no state
  } strikes[] = {{false, -1}, {true, 1}, {true, 2}, {false, 2}, {true, 3}, {true, 3}};
  for (const auto& s : strikes) {
    SCOPED_TRACE(s.stacks);
    Game()->nFrame += 5;
    SkillsSetSkillVar1(skill, s.hit ? 1 : 0);
    EXPECT_EQ(SkillsStackStrikeState(Game(), p, kSkill, 3), 1);
    StatList* list = StatsGetListWithState(p, kBuffState);
    if (s.stacks < 0) {
      EXPECT_EQ(list, nullptr);
      continue;
    }
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(StatsListGetStat(list, kStatStacks, 0), s.stacks);
    if (s.hit) EXPECT_EQ(StatsListGetExpireFrame(list), Game()->nFrame + 50);
  }
}

// The strike with a state adds calc2 whole points to the base damage of the
// pending hit and leaves the state on the striker; a target in town or none
// is refused.
TEST_F(BarbarianSkills, AStrikeWithAStateRaisesItsBaseAndMarksTheStriker) {
  Row3(2, 1);
  Unit* p = U("P");
  SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<i16> state(&row->nAurastate), stat(&row->nAurastat1);
  srvtest::Keep<i32> calc2(&row->nCalc2), p2(&row->nParam2);
  row->nAurastate = kBuffState;
  row->nAurastat1 = -1;
  row->nCalc2 = ParamReading(p, kSkill, &row->nParam2);
  EXPECT_EQ(SrvStStrikeWithSelfState(Game(), p, kSkill, 1), 0) << "no target";
  Aim(p, U("M1"));
  row->nParam2 = 7;
  i32 hits = 0, misses = 0;
  for (i32 i = 0; i < 40; ++i) {
    SUnitDmgRemovePendingHit(Game(), p, U("M1"));
    ASSERT_EQ(SrvStStrikeWithSelfState(Game(), p, kSkill, 1), 1);
    DamageRecord* pending = SUnitDmgGetPendingHit(p, U("M1"));
    ASSERT_NE(pending, nullptr);
    if (pending->wResultFlags & DMG_RESULT_HIT) {
      ++hits;
      EXPECT_GE(pending->nDam, 7 << 8);
    } else {
      ++misses;
      EXPECT_EQ(pending->nDam, 7 << 8) << "a miss carries only the extra base";
    }
  }
  EXPECT_GT(hits + misses, 0);
  EXPECT_TRUE(UnitHasState(p, kBuffState));
  EXPECT_NE(StatsGetListWithState(p, kBuffState), nullptr);
  SUnitDmgRemovePendingHit(Game(), p, U("M1"));
}

// A spin toward a unit already in reach is a plain attack; toward one far
// away it takes a path, its destination in words 1 and 2, state 54 on.
TEST_F(BarbarianSkills, ASpinStartsAsARunOrAPlainAttack) {
  Row3(1, 1);
  Lines({"new F monster 0", "skill P 180 1"});
  Unit* p = U("P");
  ASSERT_TRUE(m_session->World().MoveTo(U("F"), UnitGetX(p) + 8, UnitGetY(p)));
  Skill* skill = SkillsGetSkillByIdAndOwner(p, kSkill, -1);
  ASSERT_NE(skill, nullptr);
  SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<i16> state(&row->nAurastate);
  row->nAurastate = 0;
  UnitSetUsedSkill(p, skill);
  Aim(p, U("M1"));
  EXPECT_EQ(SrvStSpinStart(Game(), p, kSkill, 1), 1);
  EXPECT_NE(UnitGetUsedSkill(p), skill) << "a plain attack in its place";
  EXPECT_EQ(SkillsGetFlags(skill) & SKILLS_RECORD_MOVING, 0u);
  EXPECT_FALSE(UnitHasState(p, 54));
  UnitSetUsedSkill(p, skill);
  Aim(p, U("F"));
  ASSERT_EQ(SrvStSpinStart(Game(), p, kSkill, 1), 1);
  EXPECT_EQ(SkillsGetFlags(skill), SKILLS_RECORD_MOVING);
  EXPECT_NE(SkillsGetSkillVar1(skill), 0);
  EXPECT_NE(SkillsGetSkillVar2(skill), 0);
  EXPECT_EQ(SkillsGetSkillVar3(skill), -1);
  EXPECT_TRUE(UnitHasState(p, 54));
  EXPECT_TRUE(UnitHasState(p, 18));
  // The path over, the next step ends the run.
  SkillsSetFlags(skill, SKILLS_RECORD_MOVING | SKILLS_RECORD_ARRIVED);
  EXPECT_EQ(SrvDoSpinStep(Game(), p, kSkill, 1), 1);
  EXPECT_EQ(SkillsGetFlags(skill), 0u);
  EXPECT_FALSE(UnitHasState(p, 54));
  EXPECT_EQ(SrvDoSpinStep(Game(), p, kSkill, 1), 0) << "no run";
}

// Each step strikes the next unit by id within five squares, wrapping to
// the lowest id, and toggles the step bit; units beyond reach are left.
TEST_F(BarbarianSkills, SpinStepsStrikeTheUnitsAroundInIdOrder) {
  Row3(2, 3);
  Lines({"skill P 180 1"});
  Unit* p = U("P");
  ASSERT_TRUE(m_session->World().MoveTo(U("M3"), UnitGetX(p) + 12, UnitGetY(p)));
  Skill* skill = SkillsGetSkillByIdAndOwner(p, kSkill, -1);
  ASSERT_NE(skill, nullptr);
  UnitSetUsedSkill(p, skill);
  srvtest::Keep<u32> expansion(&Game()->bExpansion);
  Game()->bExpansion = 0;
  SkillsSetFlags(skill, SKILLS_RECORD_MOVING);
  SkillsSetSkillVar1(skill, UnitGetX(p) + 3);
  SkillsSetSkillVar2(skill, UnitGetY(p));
  SkillsSetSkillVar3(skill, -1);
  const u32 m1 = U("M1")->dwUnitId, m2 = U("M2")->dwUnitId;
  const u32 order[] = {std::min(m1, m2), std::max(m1, m2), std::min(m1, m2)};
  u32 toggle = 0;
  for (u32 id : order) {
    SCOPED_TRACE(id);
    EXPECT_EQ(SrvDoSpinStep(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(static_cast<u32>(SkillsGetSkillVar3(skill)), id);
    toggle ^= 0x2000;
    EXPECT_EQ(SkillsGetFlags(skill) & 0x2000, toggle);
  }
  // Without a destination the run ends.
  SkillsSetSkillVar2(skill, 0);
  EXPECT_EQ(SrvDoSpinStep(Game(), p, kSkill, 1), 0);
  EXPECT_EQ(SkillsGetFlags(skill), 0u);
}

// A leap attack stuns its target for 100 frames unless the target carries
// state 54.
TEST_F(BarbarianSkills, ALeapAttackStunsATargetWithoutState54) {
  Row3(6, 2);
  Lines({"skill P 180 1"});
  Unit* p = U("P");
  Skill* skill = SkillsGetSkillByIdAndOwner(p, kSkill, -1);
  ASSERT_NE(skill, nullptr);
  UnitSetUsedSkill(p, skill);
  UnitSetState(U("M2"), 54, 1);
  const struct {
    const char* target;
    bool stunned;
  } cases[] = {{"M1", true}, {"M2", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Aim(p, U(c.target));
    ASSERT_EQ(SrvStLeapAttackStart(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetFlags(skill), 0x1080u);
    EXPECT_EQ(static_cast<u32>(SkillsGetSkillVar4(skill)), U(c.target)->dwUnitId);
    EXPECT_EQ(UnitHasState(U(c.target), 21) != 0, c.stunned);
    StampLeapBack(p, skill);
  }
}

// A player's leap: the start clamps the point and asks for the leap, the
// next step sets the flight, a flight short of its point goes on, and one
// that lasts past 100 frames lands where it stands.
TEST_F(BarbarianSkills, ALeapFliesAndLandsWhereItStandsAfter100Frames) {
  Lines({"new P player 0", "skill P 180 1"});
  Unit* p = U("P");
  SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<i32> range(&row->nAurarangecalc), p1(&row->nParam1);
  srvtest::Keep<u8> inTown(&row->abFlags[1]);
  row->abFlags[1] |= 1;
  row->nAurarangecalc = ParamReading(p, kSkill, &row->nParam1);
  row->nParam1 = 6;
  Skill* skill = SkillsGetSkillByIdAndOwner(p, kSkill, -1);
  ASSERT_NE(skill, nullptr);
  UnitSetUsedSkill(p, skill);
  const i32 ux = UnitGetX(p), uy = UnitGetY(p);
  PathSetTargetCoords(static_cast<UnitPath*>(p->hPath), ux + 20, uy);
  ASSERT_EQ(SrvStLeapStart(Game(), p, kSkill, 1), 1);
  EXPECT_EQ(SkillsGetFlags(skill), 0x80u);
  EXPECT_LE(UnitGetDistanceToPoint(p, SkillsGetSkillVar1(skill), SkillsGetSkillVar2(skill)), 6);
  EXPECT_TRUE(UnitHasState(p, 54));
  EXPECT_EQ(SrvDoLeap(Game(), p, kSkill, 1), 1);
  EXPECT_EQ(SkillsGetFlags(skill), 0x1101u) << "in flight";
  Game()->nFrame += 50;
  EXPECT_EQ(SrvDoLeap(Game(), p, kSkill, 1), 1);
  EXPECT_EQ(SkillsGetFlags(skill), 0x1101u) << "short of the point";
  Game()->nFrame += 51;
  EXPECT_EQ(SrvDoLeap(Game(), p, kSkill, 1), 1);
  EXPECT_EQ(SkillsGetFlags(skill), 0x200u) << "landed";
  EXPECT_EQ(SkillsGetSkillVar1(skill), UnitGetX(p));
  EXPECT_EQ(SkillsGetSkillVar2(skill), UnitGetY(p));
  EXPECT_FALSE(UnitHasState(p, 54));
  EXPECT_EQ(SrvDoLeap(Game(), p, kSkill, 1), 1);
  EXPECT_EQ(SkillsGetFlags(skill), 0u) << "a player's leap ends";
}

}  // namespace

namespace {

constexpr i32 kStrikeRow = 181;  // the kit's melee row, anim A1

struct LiveRow {
  SkillsRecord* row = DataTablesGetSkillsRecord(kStrikeRow);
  srvtest::Keep<SkillsRecord> keep{row};
  LiveRow(i16 start, i16 step) {
    row->nSrvstfunc = start;
    row->nSrvdofunc = step;
    row->nAurastate = 0;
    row->abFlags[1] |= 1;  // in town too
  }
};

}  // namespace

// Used as a player uses them, the spinning run and the leap carry her to
// their point over many frames within one mode: never backward, arriving
// where the start aimed, and the mode ends once the move is over.
TEST_F(BarbarianSkills, ARunAndALeapMoveThePlayerInALiveMode) {
  const struct {
    const char* name;
    i16 start, step;
    i32 dx;
    i32 steps;  // frames she must be seen moving on, at least
  } cases[] = {{"S", 38, 76, 9, 4}, {"L", 40, 77, 6, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LiveRow live(c.start, c.step);
    const std::string name = c.name;
    Lines({"new " + name + " player 0", "skill " + name + " 181 1"});
    Unit* p = U(c.name);
    live.row->nAurarangecalc = ParamReading(p, kStrikeRow, &live.row->nParam1);
    live.row->nParam1 = 10;
    const i32 x0 = UnitGetX(p), y0 = UnitGetY(p);
    const std::string used = Run("use " + name + " 181 at " + std::to_string(x0 + c.dx) + " " + std::to_string(y0));
    ASSERT_EQ(used.rfind("use 1", 0), 0u) << used;
    Skill* skill = UnitGetUsedSkill(p);
    ASSERT_NE(skill, nullptr);
    Run("frames 1");
    // Both keep their landing square in the first two words.
    const i32 tx = SkillsGetSkillVar1(skill), ty = SkillsGetSkillVar2(skill);
    EXPECT_GE(tx - x0, c.dx - 1);
    i32 last = UnitGetX(p), moved = 0, frames = 0;
    for (; frames < 120 && p->dwMode != 1; ++frames) {
      Run("frames 1");
      EXPECT_GE(UnitGetX(p), last);
      moved += UnitGetX(p) > last;
      last = UnitGetX(p);
    }
    EXPECT_EQ(p->dwMode, 1u) << "the mode ended";
    EXPECT_GE(moved, c.steps);
    EXPECT_LE(UnitGetDistanceToPoint(p, tx, ty), 1) << UnitGetX(p) << "," << UnitGetY(p) << " for " << tx << "," << ty;
    EXPECT_FALSE(UnitHasState(p, 54));
  }
}
