#include "VqGame/Ai/AiThinkGroups.h"

#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/Ai/AiThinkKit.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"

using namespace aithink;

namespace {

constexpr u32 kModeDeath = 0;
constexpr i32 kModeRun = 15;
constexpr i32 kStateTakenOver = 56;
constexpr i32 kFleeLimit = 30;

// One byte of the monster's seed.
i32 SeedByte(Unit* m) { return static_cast<i32>(SeedRoll(&m->tSeed, 256)); }

// A class that talks to players never takes the induced swing.
bool CanSwing(const Think& t) {
  const bool interact = t.ctx->pMonStats && (t.ctx->pMonStats->dwFlags & (1u << MONSTATS_FLAG_INTERACT)) != 0;
  return !interact && DataTablesMonsterHasMode(static_cast<i32>(t.m->dwClassId), static_cast<i32>(kModeA1));
}

}  // namespace

void AiThinkHoldBack(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (AiTaticsWasJustHit(t.m) || t.Distance() < 4) {
      MonsterAIAssignOwn(t.game, t.m, 0);
      t.Idle(10);
      return;
    }
    if (t.Distance() > 10 && t.Value1() == 0) {
      t.Value1() = 1;
      AiTaticsWanderNearUnit(t.game, t.m, t.target, 12);
      return;
    }
    if (SeedByte(t.m) < 77) {
      AiTaticsWander(t.game, t.m, 4);
      return;
    }
    if (SeedByte(t.m) < 26) t.Value1() = 0;
    t.Idle(10);
  });
}

void AiThinkSkillInduced(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (t.InReach() && CanSwing(t)) {
      t.Strike(kModeA1);
      return;
    }
    if (t.Roll(20)) AiTaticsWander(t.game, t.m, 3);
    else t.Idle(10);
  });
}

void AiThinkFlee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (!UnitHasState(t.m, kStateTakenOver)) {
      MonsterAIAssignOwn(t.game, t.m, 0);
      AiTaticsThinkAfter(t.game, t.m, 1);
      return;
    }
    const i32 limit = t.Value(1) ? t.Value(1) : kFleeLimit;
    if (t.Distance() > limit) {
      t.Idle(10);
      return;
    }
    const i32 bonus = RunAdvantage(t.ctx->pMonStats);
    const bool runs = DataTablesMonsterHasMode(static_cast<i32>(t.m->dwClassId), kModeRun) != 0;
    auto away = [&](BOOL keep) {
      AiTaticsSetMoveParams(t.m, 2, bonus, 0);
      return runs ? AiTaticsRunAway(t.game, t.m, t.target, kFleeLimit, keep)
                  : AiTaticsWalkAway(t.game, t.m, t.target, kFleeLimit, keep);
    };
    if (t.Value(3) == 0) {
      // No target is remembered while fleeing: the flight starts afresh.
      t.Value(3) = 1;
      EventRemoveUnitEventsOfType(t.game, t.m, 2, 0);
      away(0);
      return;
    }
    if (t.InReach() && CanSwing(t)) {
      t.Strike(kModeA1);
      return;
    }
    if (!away(1)) AiTaticsWander(t.game, t.m, 6);
  });
}

void AiThinkSecondAttack(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (t.InReach()) {
      if (t.Roll(95)) t.Strike(kModeA2);
      else t.Idle(10);
      return;
    }
    if (t.Roll(89)) t.Walk();
    else t.Idle(10);
  });
}

void AiThinkDelayedSuicide(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (t.Value1() != 0) {
      if (Now(t) > t.Value1()) t.Strike(kModeDeath);
      else t.Idle(t.Aip(2));
      return;
    }
    if (t.InReach()) {
      t.Value1() = Now(t) + t.Aip(5);
      t.Idle(t.Aip(2));
      return;
    }
    if (t.Roll(t.Aip(3))) t.Walk();
    else t.Idle(t.Aip(2));
  });
}
