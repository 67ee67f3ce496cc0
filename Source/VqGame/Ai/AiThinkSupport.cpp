/*
 * Runs monsters that work through other units: a master of minions, healers, a guard of its kin, a
 * minion tied to a leader and an eater of corpses. Most thinks fill a small scan struct and pass
 * its base to AiTaticsScanRoomUnits; the callback judges one unit at a time and leaves its finds
 * in that struct, which the think reads afterwards. The callbacks return 0 on every path, so
 * results travel only through the struct. Ranges are compared as squared distances in i64, which
 * avoids roots and overflow.
 */
#include "VqGame/Ai/AiThinkSupport.h"

#include <algorithm>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiThinkKit.h"
#include "VqGame/Ai/AiThinkSkills.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/QUESTS/A2Scripts.h"

using namespace aithink;

namespace {

constexpr u32 kModeDying = 0, kModeDead = 12, kModeSequence = 14;
constexpr u32 kFlagUsable = 0x2, kFlagTargetable = 0x4, kFlagNotEaten = 0x200;
constexpr u32 kTypeUnique = 0x8;
constexpr i32 kQuestHealer = 229;
constexpr i32 kKinA = 235, kKinB = 238;
constexpr u32 kStats2Edible = 12;
constexpr i32 kStatLife = 6, kStatMaxLife = 7;
constexpr u32 kTypeNoRaise = 12;
constexpr i32 kMinionFamily = 141, kMinionFamilyB = 396, kGuardedFamily = 310;
constexpr i32 kStateHeld = 12;
constexpr u32 kCommandAttack = 1, kCommandRaise = 14;
constexpr i32 kGuardComponent = 10;

u32 TypeFlags(Unit* u) {
  // uTypeData is read as monster data only for a monster; other units, and monsters without data,
  // have no flags.
  const auto* d = u->eType == UNIT_MONSTER ? static_cast<const MonsterData*>(u->uTypeData) : nullptr;
  return d ? d->dwTypeFlags : 0;
}
i32 LifePercent(Unit* u) {
  const i64 max = StatsGetUnitStat(u, kStatMaxLife, 0);
  // Multiplying before dividing keeps the percentage: 30 of 80 gives 3000 / 80 = 37. A maximum
  // that is not positive gives 0, which passes the tests for a wounded unit.
  return max > 0 ? static_cast<i32>(StatsGetUnitStat(u, kStatLife, 0) * 100 / max) : 0;
}

// ---- row 22 ----

struct HealerScan {
  // Has to stay the first member, here and in the other scan structs, because the callback casts
  // the record pointer back to the whole struct.
  AiSearchRecord base;
  Unit* corpse = nullptr;
  Unit* wounded = nullptr;
  i32 found = 0;
  // Counts every unit that passed the filters, hurt or not; the think uses it to tell whether it
  // has company at all.
  i32 inRange = 0;
  i64 radius = 0;
  bool undeadOnly = false;
  bool uniques = false;
};

// Keeps the last match, not the nearest: corpse and wounded are overwritten as the scan goes on.
// Only units of the healer's own alignment count, and alignment 2 is left out even when both have
// it.
i32 AiHealerRaiserScanCallback(KGAMEDATA*, Unit* healer, Unit* u, AiSearchRecord* record) {
  auto* s = reinterpret_cast<HealerScan*>(record);
  if (u == healer || u->eType != UNIT_MONSTER || !(u->dwFlags & kFlagUsable)) return 0;
  const i32 align = UnitGetAlignment(u);
  if (align != UnitGetAlignment(healer) || align == 2 || StatsUnitHasUdeadState(u)) return 0;
  // Exactly one of two tests applies: undeadOnly asks about the unit itself, otherwise the class
  // row must carry the flag.
  if (s->undeadOnly ? !MonsterIsUndead(u) : !DataTablesMonStatsHasFlag(u->dwClassId, MONSTATS_FLAG_LUNDEAD))
    return 0;
  if (!s->uniques && (TypeFlags(u) & kTypeUnique)) return 0;
  if (SquaredDistance(healer, u) > s->radius) return 0;
  ++s->inRange;
  // A corpse with a hide state is skipped, though it was already counted in inRange. A unit still
  // dying is neither corpse nor wounded.
  if (u->dwMode == kModeDead) {
    if (StatsUnitHasHideState(u)) return 0;
    s->corpse = u;
    ++s->found;
  } else if (u->dwMode != kModeDying && StatsGetUnitStat(u, kStatLife, 0) < StatsGetUnitStat(u, kStatMaxLife, 0)) {
    s->wounded = u;
    ++s->found;
  }
  return 0;
}

// ---- row 49 ----

struct KinScan {
  AiSearchRecord base;
  Unit* kin = nullptr;
  i32 count = 0;
  i32 lowest = 0x7FFFFFFF;
  i64 radius = 0;
};

i32 AiFindWoundedKinCallback(KGAMEDATA*, Unit* healer, Unit* u, AiSearchRecord* record) {
  auto* s = reinterpret_cast<KinScan*>(record);
  if (u == healer || u->eType != UNIT_MONSTER || u->dwMode == kModeDying || u->dwMode == kModeDead) return 0;
  const i32 align = UnitGetAlignment(u);
  if (align != UnitGetAlignment(healer) || align == 2) return 0;
  const i32 family = MonsterGetBaseId(u);
  if ((family != kKinA && family != kKinB) || SquaredDistance(healer, u) > s->radius) return 0;
  const i32 life = LifePercent(u);
  // Kin at exactly 60 percent still counts as wounded, kin at 61 does not. The strict comparison
  // below keeps the first of two equally hurt.
  if (life > 60) return 0;
  ++s->count;
  if (life < s->lowest) s->lowest = life, s->kin = u;
  return 0;
}

// ---- row 71 ----

struct CorpseScan {
  AiSearchRecord base;
  Unit* corpse = nullptr;
  i64 radius = 0;
  i64 nearest = 0x7FFFFFFFFFFFFFFFll;
};

i32 AiFindEdibleCorpseCallback(KGAMEDATA*, Unit* eater, Unit* u, AiSearchRecord* record) {
  auto* s = reinterpret_cast<CorpseScan*>(record);
  if (u == eater || u->eType != UNIT_MONSTER || (u->dwFlags & kFlagNotEaten) || !(u->dwFlags & kFlagUsable)) return 0;
  // Accepts units still in dying mode, while the eater's later steps insist on the dead mode.
  if ((u->dwMode != kModeDead && u->dwMode != kModeDying) || StatsUnitHasUdeadState(u)) return 0;
  if (UnitGetAlignment(u) != 0 || !MonsterTestStats2Flag(static_cast<i32>(u->dwClassId), kStats2Edible)) return 0;
  const i64 d = SquaredDistance(eater, u);
  // Nearest wins, and on equal distance the one found first stays.
  if (d > s->radius || d >= s->nearest) return 0;
  s->nearest = d;
  s->corpse = u;
  return 0;
}

void ResetEater(const Think& t) { t.Value(1) = t.Value(2) = t.Value(3) = 0; }

// ---- row 65 ----

struct MinionScan {
  AiSearchRecord base;
  Unit* corpse = nullptr;
  i64 corpseSquared = 0x7FFFFFFFFFFFFFFFll;
  i64 radius = 0;
  Unit* minion = nullptr;
  i64 minionSquared = 0x7FFFFFFFFFFFFFFFll;
  i32 living = 0;
  // Taken from Aip(2), it widens the choice: 0 allows only the master's own followers, 1 also
  // admits family 396, and 3 or more lifts the type flag test.
  i32 kind = 0;
};

bool IsOwnFollower(Unit* master, Unit* u) {
  const MonsterAiControl* c = AiGeneralGetControl(u);
  // Id and type are compared together, as an id alone could match a unit of another type.
  return c && c->dwOwnerId == master->dwUnitId && c->dwOwnerType == master->eType;
}

i32 AiMinionMasterScanCallback(KGAMEDATA*, Unit* master, Unit* u, AiSearchRecord* record) {
  auto* s = reinterpret_cast<MinionScan*>(record);
  if (u == master || u->eType != UNIT_MONSTER || !(u->dwFlags & kFlagUsable) || StatsUnitHasUdeadState(u)) return 0;
  if (s->kind == 0 && !IsOwnFollower(master, u)) return 0;
  const i32 family = MonsterGetBaseId(u);
  if (family != kMinionFamily && !(s->kind == 1 && family == kMinionFamilyB)) return 0;
  if (UnitGetAlignment(u) != 0 || (s->kind < 3 && (TypeFlags(u) & kTypeNoRaise))) return 0;
  const i64 d = SquaredDistance(master, u);
  if (d > s->radius) return 0;
  if (u->dwMode == kModeDead) {
    if (d < s->corpseSquared) s->corpseSquared = d, s->corpse = u;
  } else if (u->dwMode != kModeDying) {
    ++s->living;
    if (d < s->minionSquared) s->minionSquared = d, s->minion = u;
  }
  return 0;
}

// ---- row 74 ----

struct GuardScan {
  AiSearchRecord base;
  Unit* kin = nullptr;
  Unit* wounded = nullptr;
  // Already squared: 2500 is a reach of 50.
  i64 radius = 2500;
  i64 nearest = 0x7FFFFFFFFFFFFFFFll;
  i64 woundedSquared = 0x7FFFFFFFFFFFFFFFll;
};

i32 AiFindGuardedKinCallback(KGAMEDATA*, Unit* guard, Unit* u, AiSearchRecord* record) {
  auto* s = reinterpret_cast<GuardScan*>(record);
  if (u == guard || u->eType != UNIT_MONSTER || u->dwMode == kModeDying || u->dwMode == kModeDead) return 0;
  if (!(u->dwFlags & kFlagUsable) || MonsterGetBaseId(u) != kGuardedFamily) return 0;
  // Both comparisons together mean that guard and kin must have alignment 0.
  if (UnitGetAlignment(u) != UnitGetAlignment(guard) || UnitGetAlignment(u) != 0) return 0;
  const i64 d = SquaredDistance(guard, u);
  if (d > s->radius) return 0;
  if (d < s->nearest) s->nearest = d, s->kin = u;
  if (LifePercent(u) < 40 && d < s->woundedSquared) s->woundedSquared = d, s->wounded = u;
  return 0;
}

}  // namespace

void AiThinkMinionMaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    Skill* own = t.Skill1() >= 0 ? SkillsGetUnitSkill(t.m, t.Skill1()) : nullptr;
    // The skill's level serves as its range: at level 6 a target at distance 5 is close enough,
    // one at 6 is not. Without the skill the level counts as 1.
    const i32 level = std::max(1, own ? SkillsGetLevel(t.m, own, 1) : 1);
    if (t.Skill1() >= 0 && t.Distance() < level && !UnitHasState(t.m, kStateHeld)) {
      AiCommand attack{};
      attack.dwId = kCommandAttack;
      attack.adwParams[0] = t.target->dwUnitId;
      attack.adwParams[1] = t.target->eType;
      // The followers get the target's id and type before the master uses its own skill, so they
      // attack the same unit.
      AiGeneralBroadcastCommand(t.game, t.m, &attack);
      t.UseSkill1();
      return;
    }
    // The state blocks the attack branch above for this think only, because it is taken off here
    // and the next think can attack again.
    if (UnitHasState(t.m, kStateHeld)) UnitSetState(t.m, kStateHeld, 0);
    MinionScan s;
    const i64 r = t.Aip(5);
    s.radius = r * r;
    s.kind = t.Aip(2);
    AiTaticsScanRoomUnits(t.game, t.m, &s.base, &AiMinionMasterScanCallback);
    if (s.corpse && t.Roll(t.Aip(1)) && SkillN(t, 3) >= 0 &&
        AiCanUseSkillAt(t.game, t.m, SkillN(t, 3), s.corpse, UnitGetX(s.corpse), UnitGetY(s.corpse))) {
      AiCommand raise{};
      raise.dwId = kCommandRaise;
      raise.adwParams[0] = s.corpse->dwUnitId;
      raise.adwParams[1] = UNIT_MONSTER;
      AiGeneralBroadcastCommand(t.game, t.m, &raise);
      // Aip(3) is compared with a squared distance as it stands, so 25 means 5 squares, whereas
      // Aip(5) above is a plain distance that the code squares itself. The raise order goes out
      // even when the master still has to walk to the corpse.
      if (s.corpseSquared <= t.Aip(3)) AiTaticsSequenceSkill(t.game, t.m, SkillN(t, 3), s.corpse, 0, 0);
      else AiTaticsWanderNearUnit(t.game, t.m, s.corpse, 10);
      return;
    }
    if (t.Roll(t.Aip(4))) AiTaticsApproach(t.game, t.m, t.target, 4, 0);
    else t.Idle(10);
  });
}

// Removes the state before the AI is assigned anew from nState, so the AI that takes over starts
// without it.
void AiHandOverClearState12(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  if (UnitHasState(monster, kStateHeld)) UnitSetState(monster, kStateHeld, 0);
  MonsterAIAssign(game, monster, ctx->pControl, ctx->pControl->nState);
  AiTaticsIdle(game, monster, 1);
}

void AiThinkKinGuard(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& ready = t.Value(1);
    GuardScan s;
    AiTaticsScanRoomUnits(t.game, t.m, &s.base, &AiFindGuardedKinCallback);
    // A close target sets off a fixed order of defences: mark it with skill 4, fall back to kin,
    // walk away, then skill 3. A walk that reports failure lets the next one be tried.
    if (t.Distance() < t.Aip(1)) {
      const SkillsRecord* aura = SkillN(t, 4) > 0 ? DataTablesGetSkillsRecord(SkillN(t, 4)) : nullptr;
      // Used only while the target lacks the state, so the guard does not spend its thinks
      // renewing it.
      if (aura && aura->nAuratargetstate > 0 && !UnitHasState(t.target, aura->nAuratargetstate)) {
        UseOn(t, 4, t.target);
        ready = Now(t) + t.Aip(3);
        return;
      }
      // Goes to its kin only when that kin is farther from the target than the guard is, so it
      // does not flee toward a kin standing closer to the danger.
      if (s.kin && SquaredDistance(s.kin, t.target) > SquaredDistance(t.m, t.target) &&
          AiTaticsWalkToUnit(t.game, t.m, s.kin, AI_MOVE_FLAG_DROP_THINKS))
        return;
      AiTaticsSetMoveParams(t.m, 2, 50, 0);
      if (AiTaticsWalkAway(t.game, t.m, t.target, 10, 1)) return;
      if (SkillN(t, 3) >= 0) {
        UseOn(t, 3, t.target);
        return;
      }
    }
    i32 d = 0;
    u8 in = 0;
    Unit* second = AiTaticsFindTargetInRange(t.game, t.m, &d, &in);
    if (second && d < t.Aip(2)) {
      // ready is shared: using skill 4 or skill 6 bars skill 6 for Aip(3) frames, but skill 4
      // itself does not look at it.
      if (SkillN(t, 6) > 0 && Now(t) > ready && t.Roll(t.Aip(4))) {
        UseOn(t, 6, t.target);
        ready = Now(t) + t.Aip(3);
        return;
      }
      if (t.Roll(t.Aip(5))) {
        if (SkillN(t, 3) >= 0 && t.Roll(t.Aip(6))) {
          UseOn(t, 3, second);
          return;
        }
        const auto* data = static_cast<const MonsterData*>(t.m->uTypeData);
        // Skill 1 is held back once this component reaches 4; a monster without data is not held
        // back.
        if (t.Skill1() >= 0 && !(data && data->anComponents[kGuardComponent] >= 4)) {
          UseOn(t, 1, second);
          return;
        }
      }
    }
    if (t.Distance() > t.Aip(8) && t.Roll(t.Aip(7))) {
      AiTaticsWanderNearUnit(t.game, t.m, t.target, 6);
      return;
    }
    if (t.Roll(70)) AiTaticsApproach(t.game, t.m, t.target, 3, 0);
    else t.Idle(10);
  });
}

Unit* AiFindWoundedKin(KGAMEDATA* game, Unit* healer, i32 radius) {
  KinScan s;
  // Widened before multiplying, so a large radius cannot overflow 32 bits. Null comes back when no
  // kin is at 60 percent or less within it.
  s.radius = static_cast<i64>(radius) * radius;
  AiTaticsScanRoomUnits(game, healer, &s.base, &AiFindWoundedKinCallback);
  return s.kin;
}

Unit* AiFindEdibleCorpse(KGAMEDATA* game, Unit* eater, i32 radius) {
  CorpseScan s;
  s.radius = static_cast<i64>(radius) * radius;
  AiTaticsScanRoomUnits(game, eater, &s.base, &AiFindEdibleCorpseCallback);
  return s.corpse;
}

void AiThinkHealerRaiser(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  A2Q1OnBossAiTick(game, monster);  // the lair boss tells its quest where it stands
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (t.InReach() && t.Roll(t.Aip(1))) {
      t.Strike(kModeA1);
      return;
    }
    if (t.Distance() < 5 && t.Roll(t.Aip(1))) {
      t.Strike(kModeA2);
      return;
    }
    HealerScan s;
    const i64 r = t.Aip(5);
    s.radius = r * r;
    // This class searches 10 farther than its parameter says: with Aip(5) = 10 the squared radius
    // is 20 * 20 = 400 where others get 100. It takes only undead, and admits uniques only when
    // bDifficulty is 0. The row test keeps the number from matching in a table that has no such
    // class.
    if (DataTablesGetMonStatsRecord(kQuestHealer) && t.m->dwClassId == static_cast<u32>(kQuestHealer)) {
      s.radius = (r + 10) * (r + 10);
      s.undeadOnly = true;
      s.uniques = t.game->bDifficulty == 0;
    }
    AiTaticsScanRoomUnits(t.game, t.m, &s.base, &AiHealerRaiserScanCallback);
    // Healing is tried before raising. The target unit is set first here and in the raise below,
    // so the monster points at its patient and not at its enemy.
    if (SkillN(t, 2) >= 0 && s.wounded && t.Roll(t.Aip(3))) {
      UnitSetTargetUnit(t.m, s.wounded);
      UseOn(t, 2, s.wounded);
      return;
    }
    if (s.corpse && t.Roll(t.Aip(2)) && t.Skill1() >= 0 &&
        AiCanUseSkillAt(t.game, t.m, t.Skill1(), s.corpse, UnitGetX(s.corpse), UnitGetY(s.corpse))) {
      UnitSetTargetUnit(t.m, s.corpse);
      AiTaticsSequenceSkill(t.game, t.m, t.Skill1(), s.corpse, 0, 0);
      return;
    }
    if (SkillN(t, 3) >= 0 && t.Roll(t.Aip(4))) {
      i32 d = 0;
      u8 in = 0;
      if (Unit* second = AiTaticsFindTargetInRange(t.game, t.m, &d, &in)) {
        UseOn(t, 3, second);
        return;
      }
    }
    // With nobody to tend in range it advances on the target; otherwise it stays back, idling or
    // closing in partly on an even roll.
    if (s.inRange == 0) {
      AiTaticsSetMoveParams(t.m, 0, 50, 0);
      AiTaticsWalkToUnitSteps(t.game, t.m, t.target, 3);
      return;
    }
    if ((AiThinkRoll(t.m) & 1) == 0) t.Idle(6);
    else AiTaticsApproach(t.game, t.m, t.target, 3, 0);
  });
}

void AiThinkPackHealerLeaper(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& leapReady = t.Value(1);
    i32& skill4Ready = t.Value(2);
    i32& skill2Ready = t.Value(3);
    if ((t.InReach() || AiTaticsWasJustHit(t.m)) && SkillN(t, 3) >= 0 && AiTaticsGetLifePercent(t.m) < 33 &&
        Now(t) > leapReady) {
      // The wait starts before the skill is tested, so a refused leap also has to wait 4 * Aip(5)
      // frames. That think goes on to the choices below.
      leapReady = Now(t) + 4 * t.Aip(5);
      const i32 k = t.InReach() ? 4 : 1;
      const i32 tx = UnitGetX(t.target), ty = UnitGetY(t.target);
      // Extends the line from the monster through the target. From (10, 10) with the target at
      // (12, 11), k = 4 lands at (20, 15), well past it, and k = 1 at (14, 12), the mirror point.
      const i32 x = tx + k * (tx - UnitGetX(t.m)), y = ty + k * (ty - UnitGetY(t.m));
      if (AiCanUseSkillAt(t.game, t.m, SkillN(t, 3), nullptr, x, y)) {
        AiTaticsUseSkill(t.game, t.m, t.ctx->pMonStats->nSkillMode[2], SkillN(t, 3), nullptr, x, y);
        return;
      }
    }
    if (t.InReach() && t.Roll(t.Aip(1))) {
      t.Strike(kModeA1);
      return;
    }
    Unit* kin = AiFindWoundedKin(t.game, t.m, t.Aip(6));
    if (t.Skill1() >= 0 && kin && t.Roll(25)) {
      UseOn(t, 1, kin);
      return;
    }
    // Out of reach the Aip(4) roll opens both skill 4 and skill 2; in reach only skill 4 is
    // possible, behind the Aip(1) roll. Each skill has its own ready frame, so one does not delay
    // the other.
    if (AiTaticsNotInMeleeReach(t.m, t.target)) {
      if (t.Roll(t.Aip(4))) {
        if (SkillN(t, 4) >= 0 && Now(t) > skill4Ready && t.Roll(t.Aip(2))) {
          skill4Ready = Now(t) + t.Aip(5);
          UseOn(t, 4, t.target);
          return;
        }
        if (SkillN(t, 2) >= 0 && Now(t) > skill2Ready && t.Roll(t.Aip(3))) {
          skill2Ready = Now(t) + 20;
          UseOn(t, 2, t.target);
          return;
        }
      }
    } else if (t.Roll(t.Aip(1)) && SkillN(t, 4) >= 0 && Now(t) > skill4Ready && t.Roll(t.Aip(2))) {
      skill4Ready = Now(t) + t.Aip(5);
      UseOn(t, 4, t.target);
      return;
    }
    if (t.Roll(30)) AiTaticsApproach(t.game, t.m, t.target, 4, 0);
    else t.Idle(20);
  });
}

// Lives only as long as its leader: without an owner it is killed at once. Phase 0 means no skill
// used yet, 1 that Skill1 was the last and 2 that skill 2 was, after which the two alternate.
void AiThinkBoundMinion(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  const Think t{game, monster, ctx, ctx->pTarget};
  Unit* leader = AiGeneralGetOwner(game, monster);
  if (!leader) {
    SUnitDmgKillUnit(game, monster, nullptr, 0);
    return;
  }
  // Rolled anew at each think, so several minions of one dead leader tend to fall at different
  // times.
  if (leader->dwMode == kModeDead && t.Roll(40)) {
    Unit* credit = nullptr;
    if (const auto* path = static_cast<const UnitPath*>(leader->hPath)) credit = PathGetTargetUnit(path);
    SUnitDmgKillUnit(game, monster, credit, 0);
    return;
  }
  i32& ready = t.Value(2);
  i32& phase = t.Value(3);
  if (t.target && t.Skill1() >= 0) {
    bool again = phase == 0;
    // From phase 2 Skill1 comes again unless the target is close and the leader's sequence does
    // not call for it. Close means within Aip(6), and then either in reach or with the Aip(2) roll
    // failed.
    if (!again && phase == 2 && Now(t) > ready) {
      const bool close = t.Distance() <= t.Aip(6) && (t.InReach() || !t.Roll(t.Aip(2)));
      const bool held = leader->dwMode == kModeSequence && t.Roll(50);
      again = !(close && !held);
    }
    if (again) {
      t.UseSkill1();
      AiTaticsThinkAfter(game, monster, 8);
      // The parameter counts units of 25 frames: Aip(3) = 4 sets ready 100 frames ahead.
      ready = Now(t) + 25 * t.Aip(3);
      phase = 1;
      return;
    }
  }
  if (t.target && SkillN(t, 2) >= 0 && phase == 1 && Now(t) > ready &&
      (t.InReach() || t.Distance() < t.Aip(6) || (leader->dwMode != kModeSequence && t.Roll(5)))) {
    UseOn(t, 2, monster);
    ready = Now(t) + 25 * t.Aip(4);
    phase = 2;
    return;
  }
  // In phase 1 it only waits for skill 2 to come due, so strikes happen outside this phase.
  if (phase == 1) {
    AiTaticsThinkAfter(game, monster, t.Aip(5));
    return;
  }
  if (t.target && t.InReach() && t.Roll(t.Aip(1))) t.Strike(kModeA1);
  else t.Idle(t.Aip(5));
}

// Value(1) is the step: 2 walks to a chosen corpse, 3 uses Skill1 on it, 4 strikes or backs off, 5
// retreats and returns to 0, where it fights and looks for corpses.
void AiThinkCorpseEater(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& state = t.Value(1);
    i32& corpseId = t.Value(2);
    i32& tries = t.Value(3);
    auto giveUp = [&] {
      ResetEater(t);
      AiTaticsWander(t.game, t.m, 8);
    };
    auto goFor = [&](Unit* corpse) {
      AiTaticsWalkToUnitSteps(t.game, t.m, corpse, 1);
      state = 2;
      corpseId = static_cast<i32>(corpse->dwUnitId);
      tries = 0;
    };
    // Only the id is kept between thinks, because the unit may be gone by the next one. The lookup
    // then gives null and the eater gives up.
    Unit* stored = state == 2 || state == 3 ? SUnitFindUnit(t.game, UNIT_MONSTER, static_cast<u32>(corpseId)) : nullptr;
    switch (state) {
      case 5:
        AiTaticsWalkAway(t.game, t.m, t.target, 16, 1);
        state = 0;
        return;
      case 2:
        if (!stored || stored->dwMode != kModeDead) return giveUp();
        // Compared squared, so 4 means within 2 squares. tries starts at 0 and allows six more
        // walks; if the corpse is still too far at the think after the sixth, it is dropped.
        if (SquaredDistance(t.m, stored) > 4) {
          if (tries >= 6) return giveUp();
          AiTaticsWalkToUnitSteps(t.game, t.m, stored, 1);
          ++tries;
          return;
        }
        state = 3;
        t.Idle(8);
        return;
      case 3:
        if (t.Skill1() < 0 || !stored || stored->dwMode != kModeDead) return giveUp();
        UseOn(t, 1, stored);
        state = 4;
        return;
      case 4:
        // With the target in reach it backs off and stays in step 4, so the A2 strike and the move
        // to step 5 come only once the target is out of reach.
        if (t.InReach()) {
          AiTaticsWalkAway(t.game, t.m, t.target, 8, 1);
        } else {
          t.Strike(kModeA2);
          state = 5;
        }
        return;
      default: break;
    }
    Unit* corpse = AiFindEdibleCorpse(t.game, t.m, t.Aip(6));
    if (state == 1) {
      if (corpse) {
        corpseId = static_cast<i32>(corpse->dwUnitId);
        tries = 0;
        if (SquaredDistance(t.m, corpse) < 3) {
          state = 3;
          t.Idle(8);
        } else {
          AiTaticsWalkToUnitSteps(t.game, t.m, corpse, 1);
          state = 2;
        }
      } else if (t.Roll(20)) {
        ResetEater(t);
      } else {
        AiTaticsWander(t.game, t.m, 8);
      }
      return;
    }
    // A corpse nearer than 3 squares (9 squared) gets two chances, Aip(2) and then Aip(5); a
    // farther one gets only Aip(5). This comes before the melee test, so feeding can win over a
    // target in reach.
    if (corpse && ((SquaredDistance(t.m, corpse) < 9 && t.Roll(t.Aip(2))) || t.Roll(t.Aip(5)))) return goFor(corpse);
    if (t.InReach()) {
      if (t.Roll(t.Aip(1))) t.Strike(kModeA1);
      else t.Idle(15);
      return;
    }
    if (t.Roll(t.Aip(3))) t.WalkPlain();
    else if (corpse && t.Roll(t.Aip(4))) goFor(corpse);
    else t.Idle(8);
  });
}
