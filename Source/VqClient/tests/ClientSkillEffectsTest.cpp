// The client's skill effect toolbox: the filter word and the area searches,
// the fixed burst, the ring and its nova, the scatters, the charge choice,
// the offsets' small arithmetic and the client state events.
#include <gtest/gtest.h>

#include <set>

#include "ClientFxKit.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/SKILLS/SkillEffects.h"
#include "VqClient/UNIT/CUnitEvent.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/UnitState.h"

namespace vqtest {
namespace {

// Exercises the helpers that skill effects share: missile patterns, unit searches and filters, the
// choice of a charge's missile, and the events and timers hung on a unit. The fixture readies two
// plain missile rows and a creation record at the player's square. Tests call a helper and read
// its result from the return value, the missile list, a missile's path or the unit's state. The
// cases of a test share one player and one set of data tables, so each case sets up or undoes what
// the one before it may have left behind.
constexpr i32 kRow = 0, kSpark = 1, kNoLightRow = 176;

// Adds two missile rows to the client kit, so that a test can tell by row which of two missiles a
// helper made, and a record builder for the helpers that take their start and owner from one.
class ClientSkillEffects : public ClientFxKit {
 protected:
  void SetUp() override {
    ClientFxKit::SetUp();
    Plain(kRow);
    Plain(kSpark);
  }
  // A record at the player's square aiming by offsets.
  ClientMissileParams Record(i32 row) {
    // Value-initialised, so the fields that are not named below start at zero.
    ClientMissileParams p{};
    p.flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_OFFSET;
    p.owner = m_player;
    p.missile = row;
    p.x = m_x;
    p.y = m_y;
    p.level = 1;
    return p;
  }
};

TEST_F(ClientSkillEffects, TheBurstMakesItsCountAndCutsAnOversizedOne) {
  struct Case {
    // The count is not always met exactly: 1 and 10 give themselves, but 4 gives 12, and 41 or
    // more end at 44. Zero makes nothing.
    i32 count, made;
  } cases[] = {{1, 1}, {10, 10}, {4, 12}, {0, 0}, {41, 44}, {42, 44}, {500, 44}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    for (Unit* u : MissileList()) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
    // Built anew for each case because the burst gets a pointer to it, so nothing written there
    // can reach the next case.
    ClientMissileParams p = Record(kSpark);
    ClientSkillMissileBurst(c.count, &p);
    EXPECT_EQ(Count(kSpark), c.made);
  }
}

TEST_F(ClientSkillEffects, ABurstOfOneAimsAtTheFirstOffset) {
  ClientMissileParams p = Record(kSpark);
  ClientSkillMissileBurst(1, &p);
  ASSERT_EQ(Count(kSpark), 1);
  Unit* m = MissilesOf(kSpark)[0];
  UnitPath* path = static_cast<UnitPath*>(m->hPath);
  // The path stores an absolute target, so the first offset of 14,-14 shows up added to the
  // player's square.
  EXPECT_EQ(PathGetTargetX(path), m_x + 14);
  EXPECT_EQ(PathGetTargetY(path), m_y - 14);
}

// The ring has 64 entries on a circle of radius 30, with the quarter turns at 16, 32 and 48.
// Fractions are cut towards zero: entry 8 lies at 45 degrees, where 30 times 0.707 is 21.2 and
// gives 21, and entry 40 mirrors it as -21.
TEST_F(ClientSkillEffects, TheRingHasItsQuarterPointsAndColumn) {
  struct Case {
    i32 index, x, y;
  } cases[] = {{0, 30, 0}, {16, 0, 30}, {32, -30, 0}, {48, 0, -30}, {1, 29, 2},
               {8, 21, 21}, {15, 2, 29}, {40, -21, -21}, {63, 29, -2}};
  for (const Case& c : cases) {
    // 99 lies outside the circle, so an output that was never written would fail the check.
    i32 x = 99, y = 99;
    ClientSkillRingOffset(c.index, &x, &y);
    EXPECT_EQ(x, c.x) << c.index;
    EXPECT_EQ(y, c.y) << c.index;
  }
  // Seventeen entries, because the quarter is listed with both of its ends, 30 and 0.
  const i32 column[17] = {30, 29, 29, 28, 27, 26, 24, 23, 21, 19, 16, 14, 11, 8, 5, 2, 0};
  for (i32 i = 0; i <= 16; ++i) {
    i32 x, y, x16, y16;
    ClientSkillRingOffset(i, &x, &y);
    // The highest index asked for is 32, well inside the 64 entries.
    ClientSkillRingOffset(i + 16, &x16, &y16);
    EXPECT_EQ(x, column[i]) << i;
    EXPECT_EQ(y16, column[i]) << "the y column is the x column 16 entries on, " << i;
  }
}

TEST_F(ClientSkillEffects, TheNovaOfTheUnlitRowAlternatesItsLights) {
  // The row is written to below, so the table has to reach that far.
  ASSERT_GT(sgtDataTables.nNumMissiles, kNoLightRow);
  struct Case {
    const char* what;
    i32 row;
    i32 lit;
  } cases[] = {{"the unlit row", kNoLightRow, 32}, {"any other row", kSpark, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (Unit* u : MissileList()) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
    // Both rows are given a light first, so a missile without one is the nova's doing and not the
    // row's. The unlit row drops it on every second missile, 32 of 64.
    Plain(c.row)->nLight = 4;
    ClientSkillMissileNova(m_player, m_player, c.row, -1, 0, 1, 0);
    const std::vector<Unit*> made = MissilesOf(c.row);
    ASSERT_EQ(made.size(), 64u);
    i32 lit = 0;
    for (Unit* u : made) lit += MissileCltGetLight(u) ? 1 : 0;
    EXPECT_EQ(lit, c.lit);
  }
}

TEST_F(ClientSkillEffects, ANovaWithASecondMissileMixesTheTwoByTheOwnersSeed) {
  ClientSkillMissileNova(m_player, m_player, kRow, kSpark, 0, 1, 0);
  // The second missile takes the place of the first at a roll and is not added to it, so the total
  // stays 64. At one in six about 11 are expected; the checks below are loose because the split
  // hangs on the seed.
  EXPECT_EQ(Count(kRow) + Count(kSpark), 64);
  EXPECT_GT(Count(kSpark), 0);
  EXPECT_GT(Count(kRow), Count(kSpark)) << "one roll in six picks the second";
}

// The search answers with the lowest id above the one given and wraps to the lowest of all: after
// 6 comes 9, after 12 or 100 comes 5. The ids are created as 12, 5, 9, so creation order would
// give other answers.
TEST_F(ClientSkillEffects, TheNextUnitSearchCyclesByIdAndCounts) {
  ASSERT_NE(Monster(12, 3), nullptr);
  ASSERT_NE(Monster(5, -3), nullptr);
  ASSERT_NE(Monster(9, 0, 3), nullptr);
  // Forty squares away, it is outside the radius of 10. Its id of 7 would be the answer after 5 or
  // 6 if the range were ignored.
  Unit* far = Monster(7, 40);
  struct Case {
    u32 after, next;
  } cases[] = {{0, 5}, {5, 9}, {9, 12}, {12, 5}, {100, 5}, {6, 9}};
  for (const Case& c : cases) {
    // The count covers all matches in range and not those after the given id, so it is 3 in every
    // case. Starting at -1 shows up a count that was never written.
    i32 count = -1;
    Unit* u = ClientSkillFindNextUnitInRadius(m_player, 0, 0, 10, SKILL_FILTER_MONSTERS, c.after, &count);
    ASSERT_NE(u, nullptr) << c.after;
    EXPECT_EQ(u->dwUnitId, c.next) << c.after;
    EXPECT_EQ(count, 3) << (far ? "the far one stays out" : "");
  }
  // Three again, so the searching player is not counted.
  EXPECT_EQ(ClientSkillCountUnitsInRadius(m_player, 0, 0, 10, 0), 3);
}

TEST_F(ClientSkillEffects, TheFilterWordTable) {
  Unit* monster = Monster(20, 2);
  ASSERT_NE(monster, nullptr);
  Unit* other = ClientCreatePlayer(2, 0, m_x + 1, m_y, "Other");
  ASSERT_NE(other, nullptr);
  other->dwMode = 1;
  struct Case {
    const char* what;
    Unit* unit;
    u32 flags;
    // For the monster 0 is dying, 1 alive and 12 dead; the player's dead mode is 17.
    u32 mode;
    // Unit flags taken off for the case: 0x4 is what the attackable bit asks for, 0x8 what the
    // candidate bit asks for.
    u32 clearFlags;
    // A state held just during the call; -1 sets none.
    i32 state;
    i32 passes;
  } cases[] = {
      {"a monster with the monster bit", monster, SKILL_FILTER_MONSTERS, 1, 0, -1, 1},
      {"a monster without it", monster, SKILL_FILTER_PLAYERS, 1, 0, -1, 0},
      {"a player with the player bit", other, SKILL_FILTER_PLAYERS, 1, 0, -1, 1},
      {"a dying monster fails without the dead bit", monster, SKILL_FILTER_MONSTERS, 0, 0, -1, 0},
      {"a dead monster fails without the dead bit", monster, SKILL_FILTER_MONSTERS, 12, 0, -1, 0},
      {"a dead monster passes the dead bit", monster, SKILL_FILTER_MONSTERS | SKILL_FILTER_DEAD, 12, 0, -1, 1},
      {"a live monster fails the dead bit", monster, SKILL_FILTER_MONSTERS | SKILL_FILTER_DEAD, 1, 0, -1, 0},
      {"a dead player passes the dead bit", other, SKILL_FILTER_PLAYERS | SKILL_FILTER_DEAD, 17, 0, -1, 1},
      {"the attackable flag", monster, SKILL_FILTER_MONSTERS | SKILL_FILTER_ATTACKABLE, 1, 0x4, -1, 0},
      {"the candidate flag", monster, SKILL_FILTER_MONSTERS | SKILL_FILTER_CANDIDATE, 1, 0x8, -1, 0},
      {"state 86 hides", monster, SKILL_FILTER_MONSTERS | SKILL_FILTER_NOT_STATE86, 1, 0, 86, 0},
      {"state 86 without the bit", monster, SKILL_FILTER_MONSTERS, 1, 0, 86, 1},
      {"not in town in a wild room", monster, SKILL_FILTER_MONSTERS | SKILL_FILTER_NOT_TOWN, 1, 0, -1, 1},
  };
  for (const Case& c : cases) {
    c.unit->dwMode = c.mode;
    // Both flags are put back before the case clears its own, since the unit is shared and the
    // case before may have taken one off.
    c.unit->dwFlags |= 0x4 | 0x8;
    c.unit->dwFlags &= ~c.clearFlags;
    if (c.state >= 0) UnitSetState(c.unit, c.state, 1);
    EXPECT_EQ(ClientSkillTargetFilter(m_player, c.unit, c.flags), c.passes) << c.what;
    // Left on, the state would follow the monster into later cases.
    if (c.state >= 0) UnitSetState(c.unit, c.state, 0);
  }
  Unit fake{};
  fake.eType = 5;
  // All filter bits are set, so the refusal can't come from a missing bit for the type.
  EXPECT_EQ(ClientSkillTargetFilter(m_player, &fake, 0xFFFFFFFF), 0) << "types above 4 always fail";
  EXPECT_EQ(ClientSkillTargetFilter(m_player, nullptr, 0xFFFFFFFF), 0);
}

TEST_F(ClientSkillEffects, TheOffsetsGrowAndTurn) {
  struct Grow {
    // Offsets are doubled until the larger side reaches 4: 1 goes to 2 and then 4, 3 goes to 6,
    // and 4 stays. Doubling never lifts 0,0, so it has to come back unchanged.
    i32 dx, dy, gx, gy;
  } grows[] = {{1, 0, 4, 0}, {1, 1, 4, 4}, {2, 0, 4, 0}, {3, 0, 6, 0}, {0, 0, 0, 0}, {-1, 0, -4, 0}, {4, 0, 4, 0}};
  for (const Grow& g : grows) {
    i32 x = g.dx, y = g.dy;
    ClientSkillGrowOffset(&x, &y);
    EXPECT_EQ(x, g.gx) << g.dx << "," << g.dy;
    EXPECT_EQ(y, g.gy) << g.dx << "," << g.dy;
  }
  struct Turn {
    // The axes are swapped and each is cut to its sign, so the length is lost: 8,0 becomes 0,1 and
    // -8,0 becomes 0,-1.
    i32 dx, dy, tx, ty;
  } turns[] = {{1, 0, 0, 1}, {0, 1, 1, 0}, {8, 0, 0, 1}, {-8, 0, 0, -1}, {4, 4, 1, 1}, {0, 0, 0, 0}};
  for (const Turn& t : turns) {
    i32 x = t.dx, y = t.dy;
    ClientSkillTurnOffset(&x, &y);
    EXPECT_EQ(x, t.tx) << t.dx << "," << t.dy;
    EXPECT_EQ(y, t.ty) << t.dx << "," << t.dy;
  }
}

TEST_F(ClientSkillEffects, TheLobScatterNeverLandsBesideTheCaster) {
  UnitPath* path = static_cast<UnitPath*>(m_player->hPath);
  ASSERT_NE(path, nullptr);
  // The target is put one square from the caster, so that part of the scatter falls too close and
  // has to be skipped.
  PathSetTargetCoords(path, m_x + 1, m_y);
  EXPECT_EQ(ClientSkillLobScatter(m_player, kSpark, 40, 2, 0, 1), 1);
  const std::vector<Unit*> made = MissilesOf(kSpark);
  EXPECT_LT(made.size(), 40u) << "the points within 2 squares are skipped";
  for (Unit* u : made) {
    UnitPath* p = static_cast<UnitPath*>(u->hPath);
    const i32 tx = PathGetTargetX(p) - m_x, ty = PathGetTargetY(p) - m_y;
    // Squared distance from the caster: a target at 1,1 gives 2 and would fail, one at 2,0 gives 4
    // and is allowed.
    EXPECT_GE(tx * tx + ty * ty, 4);
  }
}

TEST_F(ClientSkillEffects, TheScatterStartsAroundTheRecordsPointAndAimsByQuadrant) {
  ClientMissileParams p = Record(kSpark);
  ClientSkillMissileScatter(m_player, &p, 3, 8);
  const std::vector<Unit*> made = MissilesOf(kSpark);
  ASSERT_EQ(made.size(), 8u);
  std::set<std::pair<i32, i32>> aims;
  for (Unit* u : made) {
    i32 x, y;
    ClientUnitGetSquare(u, &x, &y);
    EXPECT_LE(std::abs(x - m_x), 3);
    EXPECT_LE(std::abs(y - m_y), 3);
    UnitPath* path = static_cast<UnitPath*>(u->hPath);
    // The aim is measured from the missile's own start and not from the record's point, so it is
    // 16 on both axes wherever in the scatter the missile began.
    const i32 ax = PathGetTargetX(path) - x, ay = PathGetTargetY(path) - y;
    EXPECT_EQ(std::abs(ax), 16);
    EXPECT_EQ(std::abs(ay), 16);
    aims.insert({ax, ay});
  }
  // The aims differ only in their signs, which leaves four pairs, and eight missiles have to use
  // each of them.
  EXPECT_EQ(aims.size(), 4u) << "the quadrants turn";
}

TEST_F(ClientSkillEffects, TheChargePicksTheMissileAndFormula) {
  constexpr i32 kSkill = 0, kState = 8, kStat = 132;
  SkillsRecord* s = &sgtDataTables.ptSkills[kSkill];
  s->nCltmissilea = 10;
  s->nCltmissileb = 11;
  s->nCltmissilec = 12;
  // The skill row names the state whose stat list carries the charge and the stat that holds it.
  // Charge 1 picks the first missile, 2 the second, 3 and above the third; without the list the
  // first is used.
  s->nAurastate = kState;
  s->nAurastat1 = kStat;
  struct Case {
    const char* what;
    bool progressive;
    i32 charge;  // -1: no list
    i32 missile;
  } cases[] = {
      {"not progressive", false, 3, 10}, {"no list", true, -1, 10}, {"charge 1", true, 1, 10},
      {"charge 2", true, 2, 11},         {"charge 3", true, 3, 12}, {"charge 9", true, 9, 12},
  };
  for (const Case& c : cases) {
    // Bit 0x4 of the first flag byte marks the skill as progressive. Without it a charge of 3 is
    // ignored and the first missile is taken.
    s->abFlags[0] = static_cast<u8>(c.progressive ? s->abFlags[0] | 0x4 : s->abFlags[0] & ~0x4);
    // The list of the case before is unlinked and then freed, in that order, so the unit never
    // points at freed memory and never holds two lists for the state.
    if (StatList* old = StatsGetListWithState(m_player, kState)) {
      StatsRemoveListFromUnit(m_player, old);
      StatsFreeNonUnitList(old);
    }
    if (c.charge >= 0) {
      StatList* l = StatsAllocList(nullptr, 0, 0, UNIT_PLAYER, m_player->dwUnitId, __FILE__, __LINE__);
      StatsListSetState(l, kState);
      StatsListSetStat(l, kStat, c.charge, 0);
      StatsListLinkToUnit(m_player, l, 1);
    }
    EXPECT_EQ(ClientSkillGetChargeMissile(m_player, kSkill), c.missile) << c.what;
  }
}

TEST_F(ClientSkillEffects, SmallChecks) {
  EXPECT_EQ(ClientSkillMissileFitsAtTarget(m_player, -1), 0) << "no row answers 0";
  EXPECT_EQ(ClientSkillMissileFitsAtTarget(m_player, sgtDataTables.nNumMissiles + 5), 0);
  // The second argument is a percentage taken off: frame 10 less 30 percent is 7. Frames are kept
  // above the low 8 bits.
  m_player->nAnimFrame = 10 << 8;
  ClientSkillScaleAnimFrame(m_player, 30);
  EXPECT_EQ(m_player->nAnimFrame, 7 << 8);
  EXPECT_EQ(ClientSkillHasAmmo(nullptr), 0);
  Unit* monster = Monster(30, 2);
  ASSERT_NE(monster, nullptr);
  EXPECT_EQ(ClientSkillHasAmmo(monster), 1) << "only players count ammunition";
}

TEST_F(ClientSkillEffects, AStateEventNeedsAFilledHandlerAndReturnFireShoots) {
  // Only the fifth argument changes over these calls. It is the index into the handler table: 0
  // has no handler, 2 and -1 lie outside the range, and 1 is accepted.
  EXPECT_EQ(ClientSkillAddStateEvent(m_player, 0, 0, 1, 0, 1, 8), nullptr) << "slot 0 is empty";
  EXPECT_EQ(ClientSkillAddStateEvent(m_player, 0, 0, 1, 2, 1, 8), nullptr) << "above 1";
  EXPECT_EQ(ClientSkillAddStateEvent(m_player, 0, 0, 1, -1, 1, 8), nullptr);
  ClientUnitEvent* e = ClientSkillAddStateEvent(m_player, 0, 0, 1, 1, 1, 8);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->callback, SkillCltEventFuncTable[1]);

  // Fire back at the monster that shot a return-fire missile.
  Unit* monster = Monster(40, 4);
  ASSERT_NE(monster, nullptr);
  // The shot that answers comes from the skill row's first missile column, and using another row
  // than the incoming missile lets the two be counted apart.
  sgtDataTables.ptSkills[0].nCltmissilea = kSpark;
  sgtDataTables.ptSkills[0].nCltoverlaya = -1;
  MissilesRecord* shot = Plain(kRow);
  struct Case {
    const char* what;
    bool returnFire;
    u32 kind;
    // An answer needs both the flag on the incoming missile's row and an event kind of 0. The
    // return value is also the number of missiles fired.
    u32 fired;
  } cases[] = {{"return fire", true, 0, 1}, {"no flag", false, 0, 0}, {"another kind", true, 1, 0}};
  for (const Case& c : cases) {
    shot->dwFlags = c.returnFire ? shot->dwFlags | MISSILE_RETURN_FIRE : shot->dwFlags & ~MISSILE_RETURN_FIRE;
    ClientMissileParams p{};
    p.flags = CLT_MISSILE_AT_POINT;
    // The monster owns the incoming shot, which makes it the one to fire back at.
    p.owner = monster;
    p.missile = kRow;
    p.x = m_x + 4;
    p.y = m_y;
    Unit* missile = ClientCreateMissile(&p);
    ASSERT_NE(missile, nullptr);
    // Missiles are not cleared between these cases, so the count is compared before and after the
    // call.
    const i32 before = Count(kSpark);
    EXPECT_EQ(SkillCltEventReturnFire(c.kind, m_player, missile, 0, 0, 1), c.fired) << c.what;
    EXPECT_EQ(Count(kSpark) - before, static_cast<i32>(c.fired)) << c.what;
  }
}

// The watchdog is a timer that ends a movement still under way after 50 frames. A charge or whirl
// gets flag 0x2 added, 0x1001 becoming 0x1003. A leap has its flags emptied and its footprint of
// 0x80 put back. Flag 0x2 already set, state 18 or another do function leaves everything as it
// was.
TEST_F(ClientSkillEffects, TheWatchdogFinishesAMovementSkillThatNeverLanded) {
  constexpr i32 kSkill = 0;
  // The skill is added to the unit's list, so one is made if the kit's player came without it.
  if (!m_player->pSkills) m_player->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
  Skill* skill = SkillsAddSkill(m_player, kSkill);
  ASSERT_NE(skill, nullptr);
  UnitPath* path = static_cast<UnitPath*>(m_player->hPath);
  ASSERT_NE(path, nullptr);
  // Each movement is under way; a leap flies with its own footprint lifted.
  struct Case {
    const char* what;
    i16 doFunc;
    u32 skillFlags;
    bool landed;  // state 18
    u32 flagsAfter;
    i32 footprintAfter;
  } cases[] = {
      {"a charge", 67, 0x1001, false, 0x1003, 0},
      {"a whirl", 76, 0x1, false, 0x3, 0},
      {"a leap", 77, 0x1101, false, 0, 0x80},
      {"the second leap", 78, 0x1101, false, 0, 0x80},
      {"a leap that landed (flag 0x2)", 77, 0x2, false, 0x2, 0},
      {"a unit holding state 18", 77, 0x1101, true, 0x1101, 0},
      {"another function", 12, 0x1, false, 0x1, 0},
  };
  for (const Case& c : cases) {
    sgtDataTables.ptSkills[kSkill].nSrvdofunc = c.doFunc;
    SkillsSetFlags(skill, c.skillFlags);
    UnitSetUsedSkill(m_player, skill);
    // Written both ways, because the case before may have left the state on.
    UnitSetState(m_player, 18, c.landed ? 1 : 0);
    // The footprint is lifted first, so 0x80 afterwards can only have been put back by the
    // watchdog.
    PathChangeFootprintFlag(path, 0);
    const i32 now = static_cast<i32>(ClientGetGameFrame());
    ClientSkillArmWatchdog(m_player);
    // The two updates stand on either side of the due frame: at 49 frames nothing may have
    // changed, at 51 the watchdog has run.
    StatsUpdateTimedLists(m_player, now + 49);
    EXPECT_EQ(SkillsGetFlags(skill), c.skillFlags) << c.what << ": not before 50 frames";
    StatsUpdateTimedLists(m_player, now + 51);
    EXPECT_EQ(SkillsGetFlags(skill), c.flagsAfter) << c.what;
    EXPECT_EQ(PathGetFootprintFlag(path), c.footprintAfter) << c.what;
  }
  // A record freed before its watchdog runs out: the watchdog finds no skill.
  sgtDataTables.ptSkills[kSkill].nSrvdofunc = 77;
  SkillsSetFlags(skill, 0x1101);
  UnitSetState(m_player, 18, 0);
  const i32 now = static_cast<i32>(ClientGetGameFrame());
  ClientSkillArmWatchdog(m_player);
  // The used skill is dropped after arming, so the watchdog must look it up when it runs and not
  // lean on a pointer from before.
  UnitSetUsedSkill(m_player, nullptr);
  StatsUpdateTimedLists(m_player, now + 51);
  // The do function is a leap's, so a watchdog that still acted would have put back 0x80.
  EXPECT_EQ(PathGetFootprintFlag(path), 0);
  PathChangeFootprintFlag(path, 0x80);
  UnitSetState(m_player, 18, 0);
  UnitSetUsedSkill(m_player, nullptr);
}

}  // namespace
}  // namespace vqtest
