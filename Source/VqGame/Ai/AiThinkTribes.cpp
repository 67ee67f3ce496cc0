/*
 * Chooses what a monster that fights in a group does on a think: obey an order, attend a leader,
 * heal or call kin, strike or keep its distance. Each think runs down a list of cases and stops at
 * the first that applies. Room scans pass callbacks a record on the caller's stack, which they
 * fill with what they find. What must last between thinks sits in the monster's control values,
 * and value 1 is a phase, a leader's id or a time depending on the think. Value(1) is anValues[0],
 * as the first counts from 1.
 */
#include "VqGame/Ai/AiThinkTribes.h"

#include <algorithm>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiThinkKit.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"

using namespace aithink;

namespace {

constexpr u32 kCommandAttack = 1, kCommandGoTo = 14;
constexpr i32 kLeaderFamily = 492;
constexpr i32 kP492 = 492, kP493 = 493, kP494 = 494, kP495 = 495;
constexpr i32 kSummonerFamilyA = 453, kSummonerFamilyB = 461;
constexpr i32 kStateCalmed = 141;
constexpr u32 kTypeFlagNoHelp = 1u << 8;

// Null counts as dead, so a failed lookup needs no test of its own. Mode 12 is death for a monster
// but not for a player, whose number is 17.
bool Dead(Unit* u) {
  if (!u) return true;
  if (u->eType == UNIT_PLAYER) return u->dwMode == 0 || u->dwMode == 17;
  return u->dwMode == 0 || u->dwMode == 12;
}

// Skill n at a point within range of the monster; nothing without the skill.
void SkillAround(const Think& t, i32 n, i32 range) {
  const i32 s = SkillN(t, n);
  if (s >= 0) AiTaticsSkillAtRandomPoint(t.game, t.m, range, s, t.ctx->pMonStats->nSkillMode[n - 1]);
  else t.Idle(10);
}

Unit* TargetInReach(const Think& t) {
  i32 d = 0;
  u8 reach = 0;
  Unit* o = AiTaticsFindTargetInRange(t.game, t.m, &d, &reach);
  return reach ? o : nullptr;
}

// Looks for a free leader within `range` squares and takes the nearer one.
void AdoptNearerLeader(KGAMEDATA* game, Unit* m, i32 range) {
  AiTribeSearch s;
  s.nLimitSquared = static_cast<i64>(range) * range;
  AiTaticsScanRoomUnits(game, m, &s.base, &AiFindFreeTribeMemberCallback);
  // Runs even when the scan found nothing: a null candidate keeps a leader that still exists and
  // clears the id of one that is gone.
  AiSetNearerLeader(game, m, s.pFound);
}

Unit* LeaderOf(KGAMEDATA* game, Unit* m) {
  const i32 id = AiGeneralGetValue(m, 1);
  return id < 0 ? nullptr : SUnitFindUnit(game, UNIT_MONSTER, static_cast<u32>(id));
}

bool Owned(KGAMEDATA* game, Unit* u) {
  Unit* o = AiGeneralGetOwner(game, u);
  return o && o != u;
}

// Value 1 is the phase: 0 closes in and strikes, 1 makes one approach and returns to 0, 2 falls
// back until 13 away. Value 2 counts passes through the last step of phase 0. Both are references
// into the control values, so a phase set here holds for the next think.
void Skirmish(const Think& t) {
  i32& phase = t.Value(1);
  i32& count = t.Value(2);
  const i32 d = t.Distance();
  if (phase == 0 && d > t.Aip(1)) {
    AiTaticsSetMoveParams(t.m, 0, 50, 0);
    AiTaticsWanderNearUnit(t.game, t.m, t.target, 6);
    return;
  }
  // Phase 0 turns to retreat only below distance 6, the others at any distance. The roll precedes
  // the phase 1 test, so it can cancel that approach.
  if ((phase != 0 || d < 6) && t.Roll(t.Aip(2))) phase = 2;
  Unit* other = TargetInReach(t);
  if (phase == 1) {
    phase = count = 0;
    AiTaticsSetMoveParams(t.m, 0, 50, 0);
    if (!AiTaticsApproach(t.game, t.m, t.target, 6, 1)) t.Idle(10);
    return;
  }
  if (phase == 2) {
    if (d < 13) {
      AiTaticsSetMoveParams(t.m, 2, 50, 0);
      // If the retreat fails, it strikes what is in reach and starts over instead of staying in
      // phase 2.
      if (!AiTaticsWalkAway(t.game, t.m, t.target, 14, 1)) {
        if (other) AiTaticsModeOnUnit(t.game, t.m, kModeA1, other);
        phase = count = 0;
      }
    } else if (t.Roll(20)) {
      AiTaticsApproach(t.game, t.m, t.target, 4, 1);
    } else {
      phase = count = 0;
      t.Idle(10);
    }
    return;
  }
  // With a roll of 0 the fourth pass (4 > 3) sets phase 1. This think still strikes or closes in;
  // the phase 1 approach waits for the next.
  if (++count > 3 + static_cast<i32>(SeedRoll(&t.m->tSeed, 3))) phase = 1, count = 0;
  if (other) AiTaticsModeOnUnit(t.game, t.m, kModeA1, other);
  else AiTaticsApproach(t.game, t.m, t.target, 4, 0);
}

}  // namespace

void AiThinkCommandedSkirmisher(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  if (const AiCommand* c = AiGeneralGetCurrentCommand(monster)) {
    // The master's orders name the unit by id, then type.
    Unit* u = c->dwId == kCommandAttack || c->dwId == kCommandGoTo
                  ? SUnitFindUnit(game, c->adwParams[1], c->adwParams[0])
                  : nullptr;
    // An order aimed at the monster itself or at a missile is dropped, and the normal think runs
    // instead.
    if (u == monster || (u && u->eType == UNIT_MISSILE)) u = nullptr;
    const u32 id = c->dwId;
    AiGeneralRemoveCurrentCommand(game, monster);
    if (u) {
      // Phase and count restart, so a retreat begun before the order does not resume after it.
      ctx->pControl->anValues[0] = ctx->pControl->anValues[1] = 0;
      if (id == kCommandAttack) {
        AiTaticsModeOnUnit(game, monster, kModeA1, u);
      } else {
        AiTaticsSetMoveParams(monster, 13, 50, 0);
        AiTaticsWalkToUnit(game, monster, u, 0);
      }
      return;
    }
  }
  WithTarget(game, monster, ctx, &Skirmish);
}

// The cast relies on base being the first member of AiTribeSearch, and on the caller having passed
// the base of one.
i32 AiFindFreeTribeMemberCallback(KGAMEDATA* game, Unit* monster, Unit* u, AiSearchRecord* record) {
  auto* s = reinterpret_cast<AiTribeSearch*>(record);
  if (u == monster || u->eType != UNIT_MONSTER || Dead(u) || MonsterGetBaseId(u) != kLeaderFamily) return 0;
  if (UnitGetAlignment(u) != 0 || UnitGetAlignment(u) != UnitGetAlignment(monster)) return 0;
  // A candidate that follows a leader itself is not free, and an owned monster takes no leader.
  if (AiGeneralGetValue(u, 1) != -1 || Owned(game, monster)) return 0;
  const i64 d2 = SquaredDistance(monster, u);
  if (d2 > s->nLimitSquared || d2 >= s->nFoundSquared) return 0;
  s->pFound = u;
  s->nFoundSquared = d2;
  return 0;
}

void AiSetNearerLeader(KGAMEDATA* game, Unit* monster, Unit* candidate) {
  if (!monster) return;
  Unit* current = game ? LeaderOf(game, monster) : nullptr;
  Unit* pick = candidate;
  // At equal distance the present leader stays, so a monster does not swap between two.
  if (current && (!candidate || SquaredDistance(monster, current) <= SquaredDistance(monster, candidate)))
    pick = current;
  AiGeneralSetValue(monster, 1, pick ? static_cast<i32>(pick->dwUnitId) : -1);
}

void AiAssignNoLeader(KGAMEDATA*, Unit* monster, MonsterAiThinkContext*) { AiGeneralSetValue(monster, 1, -1); }

void AiThinkOwnerBound(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  Unit* owner = AiGeneralGetOwner(game, monster);
  if ((!owner || owner == monster || Dead(owner)) && ctx->pTarget) AdoptNearerLeader(game, monster, 20);
  AiTaticsIdle(game, monster, AiThinkParam(game, ctx, 1));
}

void AiThinkTribeCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl || Dead(monster)) return;
  if (!Owned(game, monster) && UnitGetAlignment(monster) == 0)
    AdoptNearerLeader(game, monster, AiThinkParam(game, ctx, 1));
  WithTarget(game, monster, ctx, [](const Think& t) {
    const i32 skill = t.Skill1();
    if (t.InReach()) {
      // The rolls are chained: parameter 2 is tried only after the skill is ruled out, so it is
      // the chance of a strike among the remaining thinks, not among all.
      if (skill >= 0 && t.Roll(t.Aip(3))) {
        AiTaticsUseSkill(t.game, t.m, t.ctx->pMonStats->nSkillMode[0], skill, nullptr, UnitGetX(t.m), UnitGetY(t.m));
      } else if (t.Roll(t.Aip(2))) {
        t.Strike(kModeA1);
      } else {
        t.Idle(t.Aip(4));
      }
      return;
    }
    const SkillsRecord* rec = skill >= 0 ? DataTablesGetSkillsRecord(skill) : nullptr;
    if (rec && t.Distance() < rec->nParam5 && t.Roll(t.Aip(5))) {
      t.UseSkill1();
      return;
    }
    if (AiTaticsIsApproachOpen(t.m, t.target) && t.Roll(t.Aip(6)))
      AiTaticsSetMoveParams(t.m, 0, std::clamp(t.Aip(7), 0, 127), 0);
    AiTaticsWalkToUnitSteps(t.game, t.m, t.target, 12);
  });
}

void AiThinkTribeMinion(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  // Relies on value 1 being -1 for no leader, as AiAssignNoLeader sets it: a plain 0 would be
  // looked up as the monster with id 0.
  if (ctx->pControl->anValues[0] != -1 && UnitGetAlignment(monster) == 0) {
    Unit* leader = LeaderOf(game, monster);
    if (leader && !Dead(leader) && !Owned(game, leader) && UnitGetAlignment(leader) == 0) {
      const i64 reach = ClassAip(game, kP493, 1);
      // With a reach of 10, a squared distance of 101 makes it walk to the leader, while 100 lets
      // it use its first skill on the leader. Without that skill it goes on to fight.
      if (SquaredDistance(monster, leader) > reach * reach) {
        AiTaticsWalkToUnit(game, monster, leader, 0);
        return;
      }
      const u16 s = ctx->pMonStats ? ctx->pMonStats->wSkill[0] : 0xFFFF;
      if (s != 0xFFFF) {
        AiTaticsUseSkill(game, monster, ctx->pMonStats->nSkillMode[0], s, leader, 0, 0);
        return;
      }
    } else {
      // A leader that is gone, dead, owned or no longer on side 0 is forgotten for good, and the
      // minion fights on its own in this same think.
      ctx->pControl->anValues[0] = -1;
    }
  }
  WithTarget(game, monster, ctx, [](const Think& t) {
    KGAMEDATA* g = t.game;
    const i32 around = ClassAip(g, kP492, 2);
    if (t.InReach()) {
      if (AiTaticsGetLifePercent(t.m) < ClassAip(g, kP492, 1)) return SkillAround(t, 1, around);
      if (t.Roll(ClassAip(g, kP494, 2))) {
        AiTaticsWalkAway(g, t.m, t.target, 5, 1);
        return;
      }
    }
    if (t.Roll(ClassAip(g, kP492, 3))) return SkillAround(t, 1, around);
    const i32 d = t.Distance();
    if (d < ClassAip(g, kP494, 1) && t.Roll(ClassAip(g, kP494, 2))) {
      AiTaticsWalkAway(g, t.m, t.target, 5, 0);
      return;
    }
    if (SkillN(t, 4) >= 0) {
      if (Unit* other = TargetInReach(t)) {
        const i32 near = ClassAip(g, kP494, 3);
        // Two distance bands have their own chances. With near at 5 and the outer limit at 12,
        // distances 5 to 11 use the first roll and 0 to 4 the second. A failed first roll gets no
        // second try, as d is then not below near.
        const bool mid = d >= near && d < ClassAip(g, kP495, 3) && t.Roll(ClassAip(g, kP495, 4));
        if (mid || (d < near && t.Roll(ClassAip(g, kP494, 4)))) {
          UseOn(t, 4, other);
          return;
        }
      }
    }
    if (t.Roll(33)) AiTaticsWalkToUnitSteps(g, t.m, t.target, 4);
    else if (t.Roll(20)) AiTaticsWander(g, t.m, 8);
    else t.Idle(10);
  });
}

i32 AiScanTribeCallback(KGAMEDATA* game, Unit* monster, Unit* u, AiSearchRecord* record) {
  auto* s = reinterpret_cast<AiTribeScan*>(record);
  if (u == monster || u->eType != UNIT_MONSTER || Dead(u) || MonsterGetBaseId(u) != MonsterGetBaseId(monster)) return 0;
  if (SUnitsAreHostile(game, monster, u)) return 0;
  const i64 d2 = SquaredDistance(monster, u);
  // Counted before the distance tests, so members beyond 24 count as well.
  if (!UnitHasState(u, kStateCalmed)) ++s->nMembers;
  const i32 life = AiTaticsGetLifePercent(u);
  // The limit starts at 50 and drops with each find, so lives of 50, 49, 30 and 30 pick the first
  // 30.
  if (d2 <= 24 * 24 && life < s->nWoundedLife) s->pWounded = u, s->nWoundedLife = life;
  if (!s->pFirst && d2 <= 20 * 20 && !MonsterTestTypeFlag(u, kTypeFlagNoHelp)) s->pFirst = u;
  return 0;
}

void AiThinkTribeShaman(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  // The fifth act's first boss tells its quest it was seen.
  A5Q1OnBossAiTick(game, monster);
  WithTarget(game, monster, ctx, [](const Think& t) {
    Unit* attacker = AiTaticsGetHostileAttacker(t.game, t.m);
    // Value 1 holds the time until which this answer to a hit is barred. It comes first, so it
    // goes ahead of striking and healing.
    if (AiTaticsWasJustHit(t.m) && Now(t) > t.Value(1) && attacker && SkillN(t, 1) >= 0) {
      UseOn(t, 1, attacker);
      t.Value(1) = Now(t) + t.Aip(1);
      return;
    }
    if (t.InReach() && t.Roll(t.Aip(6))) {
      t.Strike(t.Roll(t.Aip(7)) ? kModeA2 : kModeA1);
      return;
    }
    AiTribeScan s;
    AiTaticsScanRoomUnits(t.game, t.m, &s.base, &AiScanTribeCallback);
    if (s.pWounded && SkillN(t, 2) >= 0 && t.Roll(t.Aip(2))) {
      UseOn(t, 2, s.pWounded);
      return;
    }
    if (s.pFirst && UnitGetAlignment(t.m) != 2 && SkillN(t, 3) >= 0 && t.Roll(t.Aip(3))) {
      UseOn(t, 3, s.pFirst);
      return;
    }
    // With keep 10 and slack 2, it backs off by 3 at distance 7, hovers from 8 to 12 and walks in
    // from 13. This holds only while the scan counted members; otherwise it idles or walks in at
    // any distance.
    const i32 d = t.Distance(), keep = t.Aip(4), slack = t.Aip(5);
    if (s.nMembers > 0) {
      if (d < keep - slack) {
        AiTaticsWalkAway(t.game, t.m, t.target, keep - d, 0);
        return;
      }
      if (d <= keep + slack) {
        if (t.Roll(50)) AiTaticsApproach(t.game, t.m, t.target, 5, 0);
        else t.Idle(10);
        return;
      }
    } else if (t.Roll(40)) {
      t.Idle(10);
      return;
    }
    t.WalkPlain();
  });
}

i32 AiCountTribeCallback(KGAMEDATA*, Unit* monster, Unit* u, AiSearchRecord* record) {
  if (u == monster || u->eType != UNIT_MONSTER || Dead(u) || UnitGetAlignment(u) != 0) return 0;
  const i32 family = MonsterGetBaseId(u);
  if (family == kSummonerFamilyA || family == kSummonerFamilyB) ++record->nCount;
  return 0;
}

// Value 2 counts the calls made and value 1 holds the earliest time of the next. With parameter 1
// at 3, the third call raises the count to 3, and the next think returns without setting any
// action.
void AiThinkTribeSummoner(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  // Its calls are spent: it waits for something else to wake it.
  if (ctx->pControl->anValues[1] >= AiThinkParam(game, ctx, 1)) return;
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (t.Distance() > t.Aip(4) || Now(t) < t.Value(1)) return t.Idle(t.Aip(2));
    AiSearchRecord count;
    AiTaticsScanRoomUnits(t.game, t.m, &count, &AiCountTribeCallback);
    if (count.nCount < t.Aip(2) && t.Skill1() >= 0) {
      t.Value(1) = Now(t) + t.Aip(3);
      ++t.Value(2);
      t.UseSkill1();
      return;
    }
    t.Idle(t.Aip(2));
  });
}
