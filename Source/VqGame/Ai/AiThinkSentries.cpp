/*
 * Runs summoned and placed monsters that live on charges, on a time limit or on their owner. Each
 * entry point first checks its pointers with Ready, then wraps them in a Sentry to reach skills,
 * AI parameters and the three AI values. The assign functions set starting values in which -1
 * stands for "not worked out yet"; the thinks fill in the real count or end frame on first use.
 * Charged traps pass through AiTrapUseCharge twice, once to check and once to pay just before
 * casting.
 */
#include "VqGame/Ai/AiThinkSentries.h"

#include <algorithm>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/PlayerAttack.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/Ai/AiThinkKit.h"
#include "VqGame/Ai/AiThinkMelee.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr u32 kModeDying = 0;
constexpr u32 kModeAttack = 4;
constexpr u32 kModeS1 = 8;
constexpr u32 kModeS2 = 9;
constexpr u32 kModeSequence = 14;
constexpr i32 kEventThink = 2;
constexpr i32 kStateHeld = 12;
constexpr i32 kSkillAreaCast = 292;
constexpr i32 kStatToHit = 19;
constexpr i32 kStatAttackBonus = 119;

struct Sentry : aithink::View {
  // Only orders the dying mode; the calling think carries on, so callers return right after it.
  void Die() const { AiTaticsModeAtPoint(game, m, kModeDying, 0, 0); }
};

bool Ready(KGAMEDATA* game, Unit* m, MonsterAiThinkContext* ctx) { return game && m && ctx && ctx->pControl; }

// A negative skill id gives null, and LevelOf turns that null into level 0, so the two can be
// chained without a check between them.
Skill* OwnSkill(Unit* m, i32 skill) { return skill >= 0 ? SkillsGetUnitSkill(m, skill) : nullptr; }
i32 LevelOf(Unit* m, Skill* s) { return s ? SkillsGetLevel(m, s, 1) : 0; }

// A formula's count; a negative one counts as none.
i32 Calc4(Unit* m, i32 skill, Skill* own) {
  // A skill without a record also counts as none.
  const SkillsRecord* rec = DataTablesGetSkillsRecord(skill);
  if (!rec) return 0;
  return std::max(0, SkillsEvalCalc(m, rec->nCalc4, skill, LevelOf(m, own)));
}

}  // namespace

void AiAssignTrapTimer(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  context->pControl->anValues[0] = static_cast<i32>(game->nFrame);
  // AiTrapUseCharge reads a negative value 2 as charges not counted yet. Zero would mean used up
  // and end the trap at its first check.
  context->pControl->anValues[1] = -1;
}

void AiAssignDecoy(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  // AiThinkDecoyPatrol reads a negative value 1 as no end frame yet, a nonzero value 2 as heading
  // for the second patrol point, and a zero value 3 as missile still to be fired.
  MonsterAISetVars(context->pControl, -1, 1, 0);
}

// Returns 1 when the caller must stop, either because the trap was told to die or because the
// arguments were incomplete, and 0 when it may act. With consume 0 nothing is spent. The trap also
// ends when its owner is gone, has no room or stands in town.
BOOL AiTrapUseCharge(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context, BOOL consume) {
  if (!Ready(game, monster, context)) return 1;
  Sentry s{{game, monster, context}};
  Unit* owner = AiGeneralGetOwner(game, monster);
  GameRoom* room = owner ? UnitGetRoom(owner) : nullptr;
  if (!room || DungeonIsTownRoom(room)) {
    s.Die();
    return 1;
  }
  // Counted once, at the first check. A formula result of 3 allows three paid casts; a result of 0
  // ends the trap in this same call.
  if (s.Value(2) < 0) {
    const i32 skill = s.Skill(1);
    Skill* own = skill < sgtDataTables.nNumSkills ? OwnSkill(monster, skill) : nullptr;
    if (!own) {
      s.Die();
      return 1;
    }
    s.Value(2) = Calc4(monster, skill, own);
  }
  // Paying the last charge still returns 0, so that shot is fired and the next check ends the
  // trap.
  if (s.Value(2) > 0) {
    if (consume) --s.Value(2);
    return 0;
  }
  s.Die();
  return 1;
}

void AiThinkIdleSkillBurst(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  Sentry s{{game, monster, context}};
  if (s.Roll(20))
    AiTaticsModeAtPoint(game, monster, kModeS1, 0, 0);
  else
    s.Idle(30);
}

void AiThinkTimedShooter(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  Sentry s{{game, monster, context}};
  // Value 1 is the last frame of life: with 1000 the shooter may still act at frame 1000 and dies
  // at a think from 1001 on.
  if (s.Value(1) < s.Now()) {
    s.Die();
    return;
  }
  if (context->pTarget && context->nDistance < 25 && s.Roll(60) && s.Skill(1) >= 0)
    AiTaticsUseSkill(game, monster, s.SkillMode(1), s.Skill(1), context->pTarget, 0, 0);
  else
    s.Idle(10);
}

void AiThinkChargedSentry(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  Sentry s{{game, monster, context}};
  if (AiTrapUseCharge(game, monster, context, 0)) return;
  const i32 skill = s.Skill(1);
  Skill* own = OwnSkill(monster, skill);
  if (!own) {
    s.Die();
    return;
  }
  if (UnitHasState(monster, kStateHeld)) UnitSetState(monster, kStateHeld, 0);
  i32 d = 0;
  u8 r = 0;
  Unit* t = AiTaticsFindTargetInRange(game, monster, &d, &r);
  if (t && d < s.Aip(4)) {
    if (!s.Roll(s.Aip(1))) {
      s.Idle(s.Aip(2));
      return;
    }
    // Paid only after the target, distance and roll have passed, so waiting costs no charge.
    if (AiTrapUseCharge(game, monster, context, 1)) return;
    // Pending thinks are removed before the cast; one queued earlier could otherwise interrupt it.
    EventRemoveUnitEventsOfType(game, monster, kEventThink, 0);
    AiTaticsUseSkill(game, monster, static_cast<u32>(SkillsGetSkillMode(monster, own)), skill, t, 0, 0);
    return;
  }
  s.Idle(s.Aip(3));
}

void AiThinkSkillTargetSentry(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  Sentry s{{game, monster, context}};
  if (AiTrapUseCharge(game, monster, context, 0)) return;
  const i32 skill = s.Skill(1);
  Skill* own = OwnSkill(monster, skill);
  const i32 level = LevelOf(monster, own);
  if (!own || level < 1) return;
  i32 d = 0;
  u8 r = 0;
  Unit* t = AiTaticsFindTargetInRange(game, monster, &d, &r);
  if (!t) {
    s.Idle(s.Aip(2));
    return;
  }
  // The unit the skill acts on near the target: the target itself.
  Unit* u = t;
  const i32 reach = SkillsGetParam34ByLevel(skill, level) / 2;
  // Value 1 holds the id of the last unit the first skill was cast on, so the same unit does not
  // draw it twice in a row. Later thinks on that unit go on to the second skill, which needs
  // distance below Aip(4) and a roll.
  if (u->dwUnitId != static_cast<u32>(s.Value(1)) && UnitGetDistance(t, u) < reach) {
    if (AiTrapUseCharge(game, monster, context, 1)) return;
    s.Value(1) = static_cast<i32>(u->dwUnitId);
    AiTaticsUseSkill(game, monster, kModeS2, skill, u, 0, 0);
    return;
  }
  if (d < s.Aip(4) && s.Roll(s.Aip(3))) {
    if (AiTrapUseCharge(game, monster, context, 1)) return;
    AiTaticsUseSkill(game, monster, kModeSequence, s.Skill(2), t, 0, 0);
    return;
  }
  s.Idle(s.Aip(2));
}

void AiThinkDecoyPatrol(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  Sentry s{{game, monster, context}};
  const i32 skill = s.Skill(1);
  const SkillsRecord* rec = skill >= 0 ? DataTablesGetSkillsRecord(skill) : nullptr;
  Skill* own = rec ? OwnSkill(monster, skill) : nullptr;
  if (!own) {
    s.Die();
    return;
  }
  // The end frame is fixed on the first think: at frame 500 with a formula result of 250 it
  // becomes 750, and the decoy dies at a think after that.
  if (s.Value(1) < 0) s.Value(1) = s.Now() + Calc4(monster, skill, own);
  if (s.Value(1) < s.Now()) {
    s.Die();
    return;
  }
  Unit* owner = AiGeneralGetOwner(game, monster);
  // Value 3 is set only once the missile was really created, so a failed attempt is repeated at
  // the next think. The stats are added in the same step and therefore only once.
  if (s.Value(3) == 0 && rec->nSrvmissilea >= 0 && rec->nSrvmissilea < sgtDataTables.nNumMissiles) {
    Unit* creator = owner ? owner : monster;
    if (SkillsFireMissile(game, creator, skill, LevelOf(monster, own), rec->nSrvmissilea, UnitGetX(monster),
                          UnitGetY(monster))) {
      if (creator->eType == UNIT_PLAYER)
        StatsAddUnitStat(monster, kStatToHit, PlayerCalcAttackRating(creator), 0);
      StatsAddUnitStat(monster, kStatAttackBonus, StatsGetUnitStat(creator, kStatAttackBonus, 0), 0);
      s.Value(3) = 1;
    }
  }
  const AiCommand* cmd = AiGeneralGetCurrentCommand(monster);
  if (!cmd) {
    s.Idle(3);
    return;
  }
  // The command holds two patrol points, the first in parameters 0 and 1, the second in 2 and 3.
  const i32 ax = static_cast<i32>(cmd->adwParams[0]), ay = static_cast<i32>(cmd->adwParams[1]);
  const i32 bx = static_cast<i32>(cmd->adwParams[2]), by = static_cast<i32>(cmd->adwParams[3]);
  AiTaticsSetMoveParams(monster, 15, 0, 20);
  const bool towardB = s.Value(2) != 0;
  if (AiTaticsWalkToPointHold(game, monster, towardB ? bx : ax, towardB ? by : ay)) return;
  // A refused walk flips the heading, and the other point is tried within this think. If value 2
  // was 1, it becomes 0 and the first point is next. Only when both are refused does the decoy
  // wander near its owner, or near itself without one.
  s.Value(2) = towardB ? 0 : 1;
  if (AiTaticsWalkToPointHold(game, monster, towardB ? ax : bx, towardB ? ay : by)) return;
  if (!AiTaticsWanderNearUnit(game, monster, owner ? owner : monster, 5)) s.Idle(5);
}

void AiOwnerAreaPoint(Unit* monster, i32 ownerX, i32 ownerY, i32 reach, i32* x, i32* y) {
  auto offset = [&] {
    // With reach 10 the span is 20: a roll of 0 gives -10 and a roll of 19 gives 9. Reach 0 draws
    // nothing from the seed and returns the owner's own position.
    const i32 span = 2 * reach;
    return span > 0 ? static_cast<i32>(SeedRoll(&monster->tSeed, span)) - reach : -reach;
  };
  *x = ownerX + offset();
  *y = ownerY + offset();
}

void AiThinkOwnerAreaCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  Sentry s{{game, monster, context}};
  Unit* owner = AiGeneralGetOwner(game, monster);
  if (!owner) {
    // Nothing to cover without an owner: it waits for one.
    s.Idle(std::max(1, s.Aip(2)));
    return;
  }
  const bool running = owner->dwMode == 3;
  const i32 reach = running ? s.Aip(1) / 2 : s.Aip(1);
  // The wait is cut short when the owner runs or the monster was just hit. A running owner also
  // halves the reach, which keeps the casts closer to its path.
  if (s.Value(1) >= s.Now() && !running && !AiTaticsWasJustHit(monster)) {
    s.Idle(s.Aip(2));
    return;
  }
  i32 x = 0, y = 0;
  AiOwnerAreaPoint(monster, UnitGetX(owner), UnitGetY(owner), reach, &x, &y);
  AiTaticsUseSkill(game, monster, kModeS2, kSkillAreaCast, nullptr, x, y);
  // With Aip(2) of 25, a cast at frame 100 stores 125; frame 125 still waits and 126 may cast
  // again.
  s.Value(1) = s.Now() + s.Aip(2);
}

void AiThinkShortLivedMinion(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  Sentry s{{game, monster, context}};
  Unit* owner = SUnitGetOwner(game, monster);
  const bool living = owner && !SUnitIsDead(owner);
  if (living && s.Value(3) == 0) {
    // Set once, on the first think with a living owner. Aip(3) of 4 and a roll of 3 give 25 * 7 =
    // 175 frames. A zero or negative Aip(3) skips the roll, and the end is the current frame.
    const i32 aip3 = std::max(0, s.Aip(3));
    s.Value(3) = s.Now() + 25 * (aip3 + (aip3 > 0 ? static_cast<i32>(SeedRoll(&monster->tSeed, aip3)) : 0));
  }
  if (living && s.Now() <= s.Value(3)) {
    if (context->bInRange && context->pTarget && s.Roll(s.Aip(1)))
      AiTaticsModeOnUnit(game, monster, kModeAttack, context->pTarget);
    else
      s.Idle(s.Aip(2));
    return;
  }
  // Reached when the owner is gone or dead, or the end frame has passed.
  SUnitDmgKillUnit(game, monster, nullptr, 1);
}

void AiThinkPacedMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  Sentry s{{game, monster, context}};
  // One roll serves both the walking test against Aip(2) and the attack test against Aip(1); the
  // skill has a roll of its own. Aip(3) is used twice, as idle time and as skill chance.
  const i32 r = AiThinkRoll(monster);
  Unit* t = context->pTarget;
  if (!t || !context->bInRange) {
    if (r < s.Aip(2)) AiTaticsWalkStep(game, monster, t);
  } else if (r >= s.Aip(1)) {
    s.Idle(s.Aip(3));
  } else if (s.Skill(1) >= 0 && s.Roll(s.Aip(3))) {
    AiTaticsUseSkill(game, monster, s.SkillMode(1), s.Skill(1), t, 0, 0);
  } else {
    AiTaticsModeOnUnit(game, monster, kModeAttack, t);
  }
  // Runs after every branch, even when no order was given, so the monster still gets a next think
  // and keeps the pace of Aip(4).
  AiTaticsThinkAfter(game, monster, s.Aip(4));
}
