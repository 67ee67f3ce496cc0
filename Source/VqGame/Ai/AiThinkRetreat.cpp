/*
 * Picks the next move of close fighters that strike, fall back and return. Except for
 * AiHandOverStatPhases, the thinks pass WithTarget a lambda that issues orders through the
 * AiTatics helpers. What a monster must remember between thinks lives in t.Value(1) to t.Value(3),
 * bound by reference, so assigning to names such as phase or count changes the AI control's own
 * values. The same slot means something different in each think, and a zero slot has to be a valid
 * start. AiHandOverStatPhases reaches the phase of AiThinkStatPhases directly as anValues[0].
 */
#include "VqGame/Ai/AiThinkRetreat.h"

#include <algorithm>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiThinkKit.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"

using namespace aithink;

namespace {

constexpr u32 kModeS3 = 10, kModeS4 = 11;
constexpr i32 kStatRegen = 74;
constexpr i32 kStateSelfSkill = 22, kStateMarked = 84;
constexpr i32 kEventModeEnd = 1;
constexpr i32 kFearQuest = 21;
constexpr i32 kFearAct = 2;
constexpr u16 kCollisionFearSquare = 64;
constexpr u32 kCommandGoTo = 1, kCommandGoToOther = 14;

i32 Stat(Unit* u, i32 stat) { return StatsGetUnitBaseStat(u, stat, 0); }
i32 Life(const Think& t) { return AiTaticsGetLifePercent(t.m); }
bool Hit(const Think& t) { return AiTaticsWasJustHit(t.m) != 0; }
i32 ModeHere(const Think& t, u32 mode) { return AiTaticsModeAtPoint(t.game, t.m, mode, UnitGetX(t.m), UnitGetY(t.m)); }
void Direct(const Think& t, u32 flags) { AiTaticsWalkToUnitDirect(t.game, t.m, t.target, flags); }
i32 SkillIn(const Think& t, u32 mode, Unit* at) { return AiTaticsUseSkill(t.game, t.m, mode, t.Skill1(), at, 0, 0); }

// The regeneration bonus of a phase: added once and withdrawn exactly.
void AddRegenBonus(const Think& t, i32 aip) {
  // The bonus is measured in eighths of the current base stat and kept in value 3. With regen 16
  // and aip 4 it is 8, so the stat becomes 24 and value 3 holds 8 for the withdrawal. A zero stat,
  // or a product that divides down to zero, leaves the stat unwritten.
  const i32 regen = Stat(t.m, kStatRegen);
  t.Value(3) = regen != 0 ? aip * regen / 8 : 0;
  if (t.Value(3)) StatsSetUnitStat(t.m, kStatRegen, regen + t.Value(3), 0);
}
// Subtracts the stored amount instead of computing it again, since the stat has changed by then.
// Clearing value 3 makes a second call harmless.
void WithdrawRegenBonus(const Think& t) {
  if (t.Value(3)) StatsSetUnitStat(t.m, kStatRegen, Stat(t.m, kStatRegen) - t.Value(3), 0);
  t.Value(3) = 0;
}

// A burst strike timed from the previous strike's mode event.
void BurstStrike(const Think& t) {
  // The skill is started before the event is looked up. The next think then falls Aip(5) frames
  // after that event: at frame 1000 with the event at 1012 and Aip(5) of -2, the delay is 10. An
  // event that is not in the future sets no think time here.
  SkillIn(t, kModeA2, t.target);
  const i32 event = EventGetNextFrameOfType(t.m, kEventModeEnd);
  if (event > t.game->nFrame) AiTaticsThinkAfter(t.game, t.m, t.Aip(5) - t.game->nFrame + event);
}

// The player behind the target (itself, or the player owning a monster target).
Unit* PlayerBehind(KGAMEDATA* game, Unit* target) {
  // Follows one step of ownership only, so a monster owned by another monster yields null, as does
  // one without an owner.
  if (target && target->eType == UNIT_MONSTER) target = SUnitGetOwner(game, target);
  return target && target->eType == UNIT_PLAYER ? target : nullptr;
}

// The act is taken from the monster's own room, not the player's. The difficulty is clamped to
// 0..2 because it indexes the quest records. A lacking player, room, player data or record means
// no fear.
bool FearsHero(const Think& t) {
  Unit* player = PlayerBehind(t.game, t.target);
  GameRoom* room = UnitGetRoom(t.m);
  if (!player || !room || DungeonGetActFromLevelId(DungeonGetLevelId(room)) != kFearAct) return false;
  PlayerData* pd = UnitGetPlayerData(player);
  const i32 d = std::clamp<i32>(t.game->bDifficulty, 0, 2);
  auto* q = pd ? reinterpret_cast<QuestRecord*>(pd->pQuestData[d]) : nullptr;
  return q && QUESTRECORDGetQuestState(q, kFearQuest, 0) != 0;
}

}  // namespace

// Phase 0 closes in, 2 starts the retreat and 1 wanders for a while before returning to 0. Reach
// is tested before the phase, so a target that comes close is fought even during the wandering.
void AiThinkHitAndRun(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& phase = t.Value(1);
    i32& count = t.Value(2);
    if (t.InReach()) {
      // A zero count skips the roll, so the first think in reach after a reset attacks for
      // certain. Later attacks depend on Aip(3).
      if (t.Roll(t.Aip(3)) || count == 0) {
        count += 1;
        if (t.Skill1() >= 0 && t.Roll(t.Aip(4))) t.UseSkill1();
        else t.Strike(kModeA1);
        return;
      }
      if (AiThinkRoll(t.m) > 20) {
        t.Idle(15);
        return;
      }
      // No return follows: the switch below sees phase 2 and starts walking away in this same
      // think.
      phase = 2;
      count = 0;
    }
    switch (phase) {
      case 0:
        AiTaticsSetMoveParams(t.m, 13, 100, 0);
        t.WalkPlain();
        break;
      case 2:
        AiTaticsSetMoveParams(t.m, 2, 100, 0);
        AiTaticsWalkAway(t.game, t.m, t.target, 10, 1);
        phase = 1;
        count = 0;
        break;
      case 1:
        AiTaticsSetMoveParams(t.m, 0, 50, 0);
        AiTaticsWander(t.game, t.m, 4);
        // Counts wandering thinks. With Aip(5) of 3, counts 1 to 3 keep wandering and the fourth
        // think goes back to phase 0.
        if (++count > t.Aip(5)) phase = count = 0;
        break;
      default:
        // A phase value outside 0..2 is brought back to the start instead of leaving the monster
        // without an order.
        phase = count = 0;
        t.Idle(10);
        break;
    }
  });
}

// Phase 1 is the wounded retreat; 0 and 2 run through the same code below it. Once closing is 1
// the monster keeps charging whenever the target is out of reach, until a retreat clears it.
void AiThinkSkirmisher(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& phase = t.Value(1);
    i32& closing = t.Value(2);
    i32& count = t.Value(3);
    if (phase == 1) {
      closing = 0;
      // The retreat starts below Aip(5) life but this exit needs more than 75, which lets a healed
      // monster return without turning round at the first point regained.
      if (Life(t) > 75) {
        phase = 0;
        if (!t.Roll(t.Aip(3))) {
          AiTaticsApproach(t.game, t.m, t.target, 6, 0);
        } else {
          phase = 2;
          Direct(t, 0);
        }
      } else if (t.InReach() && t.Aip(1) > 25 && t.Roll(t.Aip(1) - 25)) {
        // A retreating monster still hits back when caught, at a chance 25 lower than normal:
        // Aip(1) of 60 rolls against 35. The test above 25 keeps the reduced chance positive.
        t.Strike(kModeA1);
      } else if (t.Distance() >= t.Aip(4) && !Hit(t)) {
        phase = 0;
        AiTaticsApproach(t.game, t.m, t.target, 12, 0);
      } else {
        AiTaticsWalkAway(t.game, t.m, t.target, 4, 0);
      }
      return;
    }
    if (!t.InReach() && !Hit(t) && closing != 1) {
      // Count runs 1 to 20, then 0, then 1 again, so the charge roll below comes up once in 21
      // such thinks. The others wander or idle.
      if (++count > 20) count = 0;
      closing = 0;
      if (count == 1 && t.Roll(t.Aip(3))) {
        closing = 1;
        Direct(t, 0);
      } else if (t.Roll(20)) {
        AiTaticsWander(t.game, t.m, 6);
      } else {
        t.Idle(15);
      }
      return;
    }
    // Reached when the monster was hit or is already closing, and it charges without a roll.
    if (!t.InReach()) {
      closing = 1;
      Direct(t, 0);
      return;
    }
    phase = 2;
    if (t.Roll(t.Aip(1))) {
      t.Strike(kModeA1);
    } else if (Life(t) >= t.Aip(5)) {
      if (t.Roll(t.Aip(2))) AiTaticsApproach(t.game, t.m, t.target, 4, 0);
      else t.Idle(15);
    } else {
      // The phase is set before either order, so a monster that spends this think on its skill
      // starts walking away at the next one. The skill is left out while its state is still on the
      // monster.
      phase = 1;
      if (t.Skill1() >= 0 && !UnitHasState(t.m, kStateSelfSkill)) SkillIn(t, t.ctx->pMonStats->nSkillMode[0], nullptr);
      else AiTaticsWalkAway(t.game, t.m, t.target, 8, 0);
    }
  });
}

void AiThinkBurstSkill(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  // Drops an unfinished burst when the target is lost, so that it does not carry on against the
  // next one. This happens before WithTarget because the lambda works with a target.
  if (ctx && ctx->pControl && !ctx->pTarget) ctx->pControl->anValues[0] = 0;
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& left = t.Value(1);
    i32& pause = t.Value(2);
    if (!t.InReach()) {
      left = 0;
      Direct(t, kWalkFlags);
      return;
    }
    // A burst is the opening strike plus Aip(6) more: with 3, left counts 3, 2, 1 and the last
    // strike sets pause to 3. Leaving reach cancels the rest without setting a pause.
    if (left > 0) {
      BurstStrike(t);
      if (--left < 1) pause = 3;
      return;
    }
    if (!t.Roll(t.Aip(1))) {
      if (!t.Roll(t.Aip(3))) t.Idle(15);
      else AiTaticsApproach(t.game, t.m, t.target, 4, 0);
      return;
    }
    if (pause < 1 && t.Roll(t.Aip(4))) {
      BurstStrike(t);
      left = t.Aip(6);
      return;
    }
    // Only ordinary strikes lower pause, so after a burst three of them must pass before another
    // can open. It may drop below zero, which the test above treats like zero.
    pause -= 1;
    t.Strike(!t.Roll(t.Aip(2)) ? kModeA1 : kModeA2);
  });
}

// Phases 0 and 4 begin the resting cycle and add the regeneration bonus, 1 holds it, 3 fights and
// 2 follows a retreat made after a hit. The bonus must be withdrawn on the way from 1 to 3.
void AiThinkStatPhases(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& phase = t.Value(1);
    i32& count = t.Value(2);
    // True means the walk away was accepted and the caller must return. Phase 4 makes the next
    // think start the resting cycle again. A blocked escape changes nothing and the fight goes on.
    auto flee = [&] {
      if (Life(t) < t.Aip(1) && AiTaticsWalkAway(t.game, t.m, t.target, 15, 0)) {
        phase = 4;
        return true;
      }
      return false;
    };
    switch (phase) {
      case 0:
      case 4:
        ModeHere(t, kModeS3);
        AiTaticsThinkAfter(t.game, t.m, 8);
        phase = 1;
        count = 0;
        AddRegenBonus(t, t.Aip(5));
        return;
      case 1: {
        const bool close =
            t.InReach() || t.Distance() < 7 || (!Hit(t) && t.Distance() < 14 && Life(t) >= 51);
        // Count must pass 1, so the resting mode is played at least twice, with delays of 10 and
        // 15 frames, before a near target can end it.
        if (count > 1 && close) {
          WithdrawRegenBonus(t);
          ModeHere(t, kModeS2);
          AiTaticsThinkAfter(t.game, t.m, 6);
          phase = 3;
        } else {
          ModeHere(t, kModeS4);
          AiTaticsThinkAfter(t.game, t.m, count == 0 ? 10 : 15);
          count += 1;
        }
        return;
      }
      case 2:
        if (flee()) return;
        if (t.Roll(33)) {
          t.WalkPlain();
          phase = 3;
        } else if (t.Roll(15)) {
          AiTaticsWander(t.game, t.m, 6);
        } else {
          t.Idle(10);
        }
        return;
      case 3:
        if (flee()) return;
        if (!t.InReach()) {
          t.WalkPlain();
        } else if (count > 0) {
          // Count is still above 1 from the resting phase, which makes the first attack in reach a
          // certain A2 strike. Clearing it hands later attacks to the rolls.
          t.Strike(kModeA2);
          count = 0;
        } else if (Hit(t) && t.Roll(t.Aip(2)) && AiTaticsWalkAway(t.game, t.m, t.target, 12, 0)) {
          phase = 2;
        } else if (!t.Roll(t.Aip(3))) {
          t.Idle(10);
        } else {
          t.Strike(!t.Roll(t.Aip(4)) ? kModeA1 : kModeA2);
        }
        return;
      default:
        if (t.Distance() >= 15) {
          phase = 4;
          t.Idle(15);
        } else {
          t.WalkPlain();
          phase = 3;
        }
        return;
    }
  });
}

// Checks its pointers itself as it does not go through WithTarget. A monster already in the S4
// mode resumes phase 1 at once. Phase 4 moves to phase 1 through the S3 mode, and any other phase
// has its AI assigned again with the same state.
void AiHandOverStatPhases(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  i32& phase = ctx->pControl->anValues[0];
  if (monster->dwMode == kModeS4) {
    phase = 1;
    AiTaticsThinkAfter(game, monster, 1);
  } else if (phase != 4) {
    MonsterAIAssign(game, monster, ctx->pControl, ctx->pControl->nState);
    AiTaticsIdle(game, monster, 1);
  } else {
    phase = 1;
    AiTaticsModeAtPoint(game, monster, kModeS3, UnitGetX(monster), UnitGetY(monster));
  }
}

// Phase 0 approaches, 1 fights and 2 backs off. A pending command comes first and, if its unit is
// found, restarts the phases and uses up the think.
void AiThinkHitAndBackOff(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& phase = t.Value(1);
    i32& count = t.Value(2);
    if (AiCommand* c = AiGeneralGetCurrentCommand(t.m)) {
      Unit* to = (c->dwId == kCommandGoTo || c->dwId == kCommandGoToOther)
                     ? SUnitFindUnit(t.game, c->adwParams[1], c->adwParams[0])
                     : nullptr;
      // Removed whatever its id and whether or not its unit was found, so that it is not handled
      // again. The parameters are read before this, while the command still exists.
      AiGeneralRemoveCurrentCommand(t.game, t.m);
      if (to) {
        phase = count = 0;
        AiTaticsSetMoveParams(t.m, 13, 50, 0);
        AiTaticsWalkToUnit(t.game, t.m, to, 0);
        return;
      }
    }
    auto approach = [&] {
      AiTaticsSetMoveParams(t.m, 13, 50, 0);
      t.Walk();
    };
    auto fight = [&] {
      if (!t.Roll(t.Aip(1))) t.Idle(t.Aip(2));
      else t.Strike(kModeA1);
    };
    if (phase == 0) {
      if (t.InReach()) {
        count = 0;
        phase = 1;
        fight();
      } else {
        approach();
      }
      return;
    }
    if (phase == 1) {
      // Count rises on thinks spent approaching too. With Aip(3) of 4 the fifth think may back
      // off, but only while the target's life is above Aip(4); a weaker target is fought on.
      if (++count > t.Aip(3) && AiTaticsGetLifePercent(t.target) > t.Aip(4)) {
        phase = 2;
        count = 0;
        AiTaticsSetMoveParams(t.m, 2, 50, 0);
        AiTaticsWalkAway(t.game, t.m, t.target, 14, 1);
      } else if (t.InReach()) {
        fight();
      } else {
        approach();
      }
      return;
    }
    if (t.Distance() > 12) {
      // Two thinks beyond distance 12 end the retreat: the first makes count 1, the second resets
      // to phase 0.
      if (++count > 1) phase = count = 0;
      if (t.Roll(20)) AiTaticsApproach(t.game, t.m, t.target, 4, 0);
      else t.Idle(10);
      return;
    }
    AiTaticsSetMoveParams(t.m, 2, 50, 0);
    if (!AiTaticsWalkAway(t.game, t.m, t.target, 14, 1)) {
      phase = count = 0;
      t.Idle(10);
    }
  });
}

void AiThinkQuestFearRunner(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& engaged = t.Value(1);
    i32& cool = t.Value(2);
    const i32 advantage = RunAdvantage(t.ctx->pMonStats);
    auto runAway = [&] {
      AiTaticsSetMoveParams(t.m, 0, advantage, 0);
      return AiTaticsRunAway(t.game, t.m, t.target, 8, 1);
    };
    // Fear overrides everything else, including being hit; a blocked escape turns into wandering.
    if (FearsHero(t)) {
      if (!runAway()) AiTaticsWander(t.game, t.m, 6);
      return;
    }
    if (Hit(t)) {
      if (cool == 0 && Life(t) < t.Aip(3)) {
        engaged = 0;
        // A failed escape blocks new tries for a while. The decrement below runs in this think
        // already, so cool goes 5 to 4 at once and reaches 0 four thinks later.
        if (!runAway()) cool = 5;
      }
      if (CollisionGetFlagsAt(UnitGetRoom(t.m), UnitGetX(t.m), UnitGetY(t.m), kCollisionFearSquare)) {
        if (!t.InReach()) t.Walk();
        else AiTaticsApproach(t.game, t.m, t.target, 4, 0);
      }
    }
    if (cool > 0) cool -= 1;
    if (t.InReach()) {
      if (engaged && !t.Roll(t.Aip(1))) {
        // Clearing engaged makes the next think in reach strike without rolling, so two pauses
        // never follow each other there.
        engaged = 0;
        if (AiThinkRoll(t.m) >= 80) AiTaticsApproach(t.game, t.m, t.target, 4, 0);
        else t.Idle(10);
      } else {
        engaged = 1;
        t.Strike(!t.Roll(t.Aip(2)) ? kModeA1 : kModeA2);
      }
      return;
    }
    engaged = 0;
    if (t.Roll(t.Aip(4))) {
      AiTaticsSetMoveParams(t.m, 0, advantage, 0);
      AiTaticsRunToUnitQuiet(t.game, t.m, t.target);
    } else {
      t.Walk();
    }
  });
}

// While not retreating, distance picks the action. With Aip(5) of 10 and Aip(7) of 25, a target at
// 30 is ignored, one at 15 is walked to, and one at 8 may draw the skill.
void AiThinkWaryMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& retreating = t.Value(1);
    i32& thinks = t.Value(2);
    const bool skill = t.Skill1() >= 0;
    if (Hit(t)) {
      // A hit ends the retreat and is answered at once if possible. Otherwise control falls into
      // the block below, which may start a new retreat in the same think.
      retreating = 0;
      if (t.InReach()) {
        t.Strike(kModeA1);
        return;
      }
      if (skill && t.Distance() < t.Aip(5)) {
        t.UseSkill1();
        return;
      }
    }
    if (!retreating) {
      // A monster with an owner does not retreat, however low its life.
      if (!AiGeneralGetOwner(t.game, t.m) && Life(t) < t.Aip(4)) {
        retreating = 1;
        thinks = 0;
        AiTaticsWalkAway(t.game, t.m, t.target, 9, 0);
      } else if (t.InReach()) {
        if (t.Roll(t.Aip(1))) t.Strike(kModeA1);
        else if (skill && t.Roll(t.Aip(2))) t.UseSkill1();
        else AiTaticsApproach(t.game, t.m, t.target, 5, 0);
      } else if (t.Distance() >= t.Aip(5)) {
        if (t.Distance() >= t.Aip(7)) t.Idle(15);
        else t.Walk();
      } else if (skill && t.Roll(t.Aip(2))) {
        t.UseSkill1();
      } else if (!UnitHasState(t.target, kStateMarked)) {
        // Inside skill distance the monster waits for an unmarked target instead of closing in;
        // the state on the target is what makes it advance.
        t.Idle(t.Aip(8));
      } else {
        t.WalkPlain();
      }
      return;
    }
    thinks += 1;
    // All three conditions must hold to keep retreating: life no higher than Aip(3), a roll of 25
    // or more, and at most Aip(6) thinks spent. Failing one ends it.
    if (Life(t) <= t.Aip(3) && AiThinkRoll(t.m) >= 25 && thinks <= t.Aip(6)) {
      if (t.Distance() >= 14) {
        t.Idle(15);
      } else {
        AiTaticsSetMoveParams(t.m, 0, RunAdvantage(t.ctx->pMonStats), 0);
        AiTaticsWalkAway(t.game, t.m, t.target, 14, 0);
      }
      return;
    }
    retreating = 0;
    t.Idle(15);
  });
}
