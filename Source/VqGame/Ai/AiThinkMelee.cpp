/*
 * Turns the aip columns of a monster's class into walks, strikes and idles against the context's
 * target. WithTarget guards the pointers and hands a monster without a target to the default
 * think, so the bodies can use the target unchecked. Several thinks only feed columns and actions
 * to ApproachOrStrike; the others add memory in AI value 1, commands, flight or a pull towards
 * their kin. The same column number means different things in different thinks, so check the think
 * before changing a class's data. Rolls advance the monster's own seed, so adding, dropping or
 * reordering one shifts the results that follow.
 */
#include "VqGame/Ai/AiThinkMelee.h"

#include <algorithm>

#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/Ai/AiThinkKit.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/UNIT/SUnit.h"

using namespace aithink;

namespace {

constexpr i32 kRunLevel = 17;  // row 3 never wanders there
constexpr u32 kCommandAttack = 1;

// The plain shape: out of reach a roll for the approach, else an idle; in
// reach a roll for the strike, else an idle.
template <typename Approach, typename Strike>
void ApproachOrStrike(const Think& t, i32 approachChance, Approach approach, i32 outIdle, i32 strikeChance,
                      Strike strike, i32 inIdle) {
  // Takes exactly one roll itself; the actions passed in may roll again. They come as callables so
  // that only the chosen one runs and uses up the seed.
  if (!t.InReach()) {
    if (t.Roll(approachChance)) approach();
    else t.Idle(outIdle);
  } else if (t.Roll(strikeChance)) {
    strike();
  } else {
    t.Idle(inIdle);
  }
}

}  // namespace

// Columns count from 1: index 3 on difficulty 1 reads nAiParam[2][1]. A missing row or a bad index
// gives 0, which as a chance never succeeds; a null game reads difficulty 0.
i32 AiThinkParam(KGAMEDATA* game, const MonsterAiThinkContext* ctx, i32 index) {
  if (!ctx || !ctx->pMonStats || index < 1 || index > 8) return 0;
  const i32 d = game ? std::clamp<i32>(game->bDifficulty, 0, 2) : 0;
  return ctx->pMonStats->nAiParam[index - 1][d];
}

// Gives 0 to 99, and Roll succeeds when the result is below the chance, so 0 never succeeds and
// 100 always does.
i32 AiThinkRoll(Unit* monster) { return static_cast<i32>(SeedRoll(&monster->tSeed, 100)); }

// Column 4 splits the strikes between the two attack modes with a second roll, taken only once the
// strike is decided.
void AiThinkMeleeOrIdle(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    ApproachOrStrike(
        t, t.Aip(1), [&] { t.Walk(); }, t.Aip(2), t.Aip(3), [&] { t.Strike(t.Roll(t.Aip(4)) ? kModeA1 : kModeA2); },
        t.Aip(2));
  });
}

void AiThinkBasicMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    ApproachOrStrike(t, t.Aip(1), [&] { t.Walk(); }, t.Aip(2), t.Aip(3), [&] { t.Strike(kModeA1); }, t.Aip(2));
  });
}

void AiThinkStepInMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    ApproachOrStrike(
        t, t.Aip(1), [&] { AiTaticsWalkToDistance(t.game, t.m, t.target, 12, 0); }, t.Aip(2), t.Aip(3),
        [&] { t.Strike(kModeA1); }, t.Aip(2));
  });
}

// Columns 3 and 4 serve the approach here and 1 and 2 the strike, the reverse of the basic melee
// think.
void AiThinkDirectMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    ApproachOrStrike(
        t, t.Aip(3), [&] { AiTaticsWalkToUnitDirect(t.game, t.m, t.target, kWalkFlags); }, t.Aip(4), t.Aip(1),
        [&] { t.Strike(kModeA1); }, t.Aip(2));
  });
}

// Has no approach at all: out of reach it idles 40 without a roll.
void AiThinkMeleeWhenClose(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (!t.InReach()) t.Idle(40);
    else if (t.Roll(t.Aip(1))) t.Strike(kModeA1);
    else t.Idle(t.Aip(2));
  });
}

void AiThinkWakeThenMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    // Value 1 stays at 1 after the first think, so the short wait happens once and uses no seed.
    if (t.Value1() == 0) {
      t.Value1() = 1;
      t.Idle(5);
      return;
    }
    ApproachOrStrike(t, t.Aip(3), [&] { t.Walk(); }, 10, t.Aip(1), [&] { t.Strike(kModeA1); }, t.Aip(2));
  });
}

// Value 1 marks that the last think struck, which forces an idle between two strikes. Leaving
// reach clears it, so the monster may strike as soon as it is in reach again.
void AiThinkAlternateStrike(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (!t.InReach()) {
      t.Value1() = 0;
      if (t.Roll(t.Aip(3))) AiTaticsWalkToUnit(t.game, t.m, t.target, AI_MOVE_FLAG_WALK_REFUSED);
      else t.Idle(t.Aip(4));
    } else if (t.Value1() == 0 && t.Roll(t.Aip(1))) {
      t.Value1() = 1;
      t.Strike(kModeA1);
    } else {
      t.Value1() = 0;
      t.Idle(t.Aip(2));
    }
  });
}

void AiThinkSidestepMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (!t.InReach()) {
      // The second roll is taken only when the first fails: with column 1 at 40, the step gets 40
      // percent, the walk 24 and the idle 36.
      if (t.Roll(t.Aip(1))) AiTaticsWalkToDistance(t.game, t.m, t.target, 8, 1);
      else if (t.Roll(t.Aip(1))) t.Walk();
      else t.Idle(t.Aip(3));
    } else if (t.Roll(t.Aip(2))) {
      t.Strike(kModeA1);
    } else if (t.Roll(t.Aip(4))) {
      AiTaticsApproach(t.game, t.m, t.target, 2, 0);
    } else {
      t.Idle(t.Aip(3));
    }
  });
}

void AiThinkWoundedApproach(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (!t.InReach()) {
      // The speed bonus is the life lost, held to 0 to 60: at 70 percent life it is 30, at 10
      // percent it is 60. It must be set before the walk that uses it.
      const i32 life = std::clamp(AiTaticsGetLifePercent(t.m), 40, 100);
      AiTaticsSetMoveParams(t.m, 0, 100 - life, 0);
      AiTaticsWalkToUnitDirect(t.game, t.m, t.target, kWalkFlags);
    } else if (t.Roll(t.Aip(3))) {
      t.Strike(t.Roll(t.Aip(4)) ? kModeA1 : kModeA2);
    } else if (t.Roll(t.Aip(3))) {
      AiTaticsApproach(t.game, t.m, t.target, 4, 0);
    } else {
      t.Idle(15);
    }
  });
}

void AiThinkRunAtTarget(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (t.InReach()) {
      t.Strike(t.Roll(t.Aip(4)) ? kModeA1 : kModeA2);
      return;
    }
    if (!AiTaticsWasJustHit(t.m)) {
      // Distance is tested first, so a target too far away costs no roll. A monster just hit skips
      // this whole choice and runs.
      const bool go = t.Distance() < t.Aip(2) && t.Roll(t.Aip(1));
      GameRoom* room = UnitGetRoom(t.m);
      if (!go && !(room && DungeonGetLevelId(room) == kRunLevel)) {
        AiTaticsWander(t.game, t.m, 3);
        return;
      }
    }
    AiTaticsSetMoveParams(t.m, 0, 100, 0);
    AiTaticsRunToUnitQuiet(t.game, t.m, t.target);
  });
}

void AiThinkPackRunner(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    // The distance beyond which it always runs shrinks with difficulty: 20, 17, then 14.
    const i32 far = 20 - 3 * std::clamp<i32>(t.game->bDifficulty, 0, 2);
    if (t.Distance() > far) t.RunSteps();
    else if (t.InReach()) {
      if (t.Roll(t.Aip(3))) t.Strike(kModeA1);
      else t.Idle(t.Aip(2));
    } else if (!t.Roll(t.Aip(1))) {
      t.Idle(t.Aip(2));
    } else if (!t.Roll(t.Aip(5))) {
      t.Walk();
    } else {
      t.RunSteps();
    }
  });
}

void AiThinkTerritorialMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    // A hit overrides the territory: the monster walks at its target even from beyond column 1,
    // where it would otherwise wander or idle.
    if (AiTaticsWasJustHit(t.m) && !t.InReach()) {
      t.Walk();
    } else if (t.Distance() > t.Aip(1)) {
      if (t.Roll(t.Aip(2))) AiTaticsWander(t.game, t.m, 3);
      else t.Idle(t.Aip(5));
    } else if (t.InReach()) {
      if (t.Roll(t.Aip(3))) {
        t.Strike(t.Roll(t.Aip(4)) ? kModeA1 : kModeA2);
      } else {
        // Both in the same think: the walk request decides the mode.
        t.Idle(t.Aip(5));
        t.Walk();
      }
    } else {
      t.Walk();
    }
  });
}

void AiThinkCommandedMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    // One waiting command is used up per think. Its parameters are a unit's type and id, read
    // before the removal, and they only decide whether that unit still exists; the strike goes at
    // the context's target.
    if (AiCommand* c = AiGeneralGetCurrentCommand(t.m)) {
      const bool named = SUnitFindUnit(t.game, c->adwParams[0], c->adwParams[1]) != nullptr;
      AiGeneralRemoveCurrentCommand(t.game, t.m);
      if (named) {
        t.Strike(kModeA2);
        return;
      }
    }
    if (t.InReach()) {
      t.Strike(kModeA1);
    } else if (AiTaticsWasJustHit(t.m)) {
      t.Strike(kModeA2);
    } else if (t.Distance() < t.Aip(1)) {
      if (t.Roll(t.Aip(2))) {
        t.Strike(kModeA2);
      } else if (!AiTaticsWalkAway(t.game, t.m, t.target, t.Aip(3) & 0xFF, 1)) {
        if (t.Distance() >= 4) AiTaticsWander(t.game, t.m, std::max(t.Aip(4), 3));
        else t.Strike(kModeA2);
      }
    } else {
      AiTaticsWander(t.game, t.m, std::max(t.Aip(4), 3));
    }
  });
}

void AiThinkFollowKin(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (t.InReach()) {
      if (t.Roll(t.Aip(2))) t.Strike(kModeA1);
      else t.Idle(t.Aip(4));
      return;
    }
    if (t.Roll(t.Aip(1))) {
      AiTaticsSetMoveParams(t.m, 0, 75, 0);
      AiTaticsWalkToUnitDirect(t.game, t.m, t.target, kWalkFlags);
      return;
    }
    AiSearchRecord kin;
    AiTaticsScanUnits(t.game, t.m, &kin, &MonsterAIFindNearestKinCallback, 0);
    // Squared because the search reports squared distances: with column 3 at 10, kin must be more
    // than 100 away in those terms. The product is taken in 64 bits so that it cannot overflow.
    const i64 far = static_cast<i64>(t.Aip(3)) * t.Aip(3);
    if (kin.pBest && kin.nBestSquared > far) {
      AiTaticsSetMoveParams(t.m, 0, 75, 0);
      AiTaticsWalkToUnit(t.game, t.m, kin.pBest, kWalkFlags);
    } else if (t.Roll(25)) {
      AiTaticsApproach(t.game, t.m, t.target, 3, 0);
    } else {
      t.Idle(t.Aip(4));
    }
  });
}

void AiThinkAlarmMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (AiTaticsWasJustHit(t.m)) {
      // Carries the target's type and id in parameters 0 and 1, the layout AiThinkCommandedMelee
      // reads. The monster then acts without a roll, so an alarm is always followed by a strike or
      // a walk.
      AiCommand alarm{};
      alarm.dwId = kCommandAttack;
      alarm.adwParams[0] = t.target->eType;
      alarm.adwParams[1] = t.target->dwUnitId;
      AiGeneralBroadcastCommand(t.game, t.m, &alarm);
      if (t.InReach()) t.Strike(kModeA1);
      else t.Walk();
      return;
    }
    ApproachOrStrike(t, t.Aip(2), [&] { t.Walk(); }, t.Aip(4), t.Aip(1), [&] { t.Strike(kModeA1); }, t.Aip(3));
  });
}
