// What every melee think file shares: the think's view of the monster, its
// target and its class's aip values, with one seed roll per decision.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/Ai/AiThinkMelee.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"

namespace aithink {

inline constexpr u32 kModeA1 = 4;
inline constexpr u32 kModeA2 = 5;
inline constexpr u32 kModeS2 = 9;
inline constexpr u32 kWalkFlags = AI_MOVE_FLAG_WALK_REFUSED | AI_MOVE_FLAG_WANDER | AI_MOVE_FLAG_DROP_THINKS;

struct Think {
  KGAMEDATA* game;
  Unit* m;
  MonsterAiThinkContext* ctx;
  Unit* target;

  i32 Aip(i32 i) const { return AiThinkParam(game, ctx, i); }
  bool Roll(i32 p) const { return AiThinkRoll(m) < p; }
  bool InReach() const { return ctx->bInRange != 0; }
  i32 Distance() const { return ctx->nDistance; }
  void Idle(i32 n) const { AiTaticsIdle(game, m, n); }
  i32 Strike(u32 mode) const { return AiTaticsModeOnUnit(game, m, mode, target); }
  i32 Walk() const { return AiTaticsWalkToUnit(game, m, target, kWalkFlags); }
  i32 WalkPlain() const { return AiTaticsWalkToUnit(game, m, target, 0); }
  void RunSteps() const {
    AiTaticsSetMoveParams(m, 13, Aip(4), 0);
    AiTaticsRunToUnitSteps(game, m, target, 3);
  }
  i32& Value(i32 slot) const { return ctx->pControl->anValues[slot - 1]; }
  i32& Value1() const { return Value(1); }
  // The class's first skill and its mode; -1 without one.
  i32 Skill1() const {
    const u16 s = ctx->pMonStats ? ctx->pMonStats->wSkill[0] : 0xFFFF;
    return s == 0xFFFF ? -1 : s;
  }
  // The class's think delay on the game's difficulty.
  i32 AiDel() const {
    const i32 d = game->bDifficulty > 2 ? 2 : game->bDifficulty;
    return ctx->pMonStats ? ctx->pMonStats->nAiDel[d] : 0;
  }
  i32 UseSkill1() const {
    return AiTaticsUseSkill(game, m, ctx->pMonStats->nSkillMode[0], Skill1(), target, 0, 0);
  }
};

// The think's view of a monster that serves an owner: the same aip values,
// rolls and AI values, with the class's skills by number (1..8).
struct View {
  KGAMEDATA* game;
  Unit* m;
  MonsterAiThinkContext* ctx;

  i32 Aip(i32 i) const { return AiThinkParam(game, ctx, i); }
  bool Roll(i32 p) const { return AiThinkRoll(m) < p; }
  i32& Value(i32 slot) const { return ctx->pControl->anValues[slot - 1]; }
  i32 Now() const { return static_cast<i32>(game->nFrame); }
  i32 Skill(i32 n) const {
    const u16 s = ctx->pMonStats ? ctx->pMonStats->wSkill[n - 1] : 0xFFFF;
    return s == 0xFFFF ? -1 : s;
  }
  u32 SkillMode(i32 n) const { return ctx->pMonStats ? ctx->pMonStats->nSkillMode[n - 1] : 0; }
  void Idle(i32 n) const { AiTaticsIdle(game, m, n); }
};

// Runs the think with the context's target; without one the monster idles as
// the default think does (no melee row searches without a target).
template <typename F>
void WithTarget(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx, F body) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  if (!ctx->pTarget) {
    AiThinkDefault(game, monster, ctx);
    return;
  }
  body(Think{game, monster, ctx, ctx->pTarget});
}

// Skill n (1..8) of the class; -1 without one.
inline i32 SkillN(const Think& t, i32 n) {
  const u16 s = t.ctx->pMonStats ? t.ctx->pMonStats->wSkill[n - 1] : 0xFFFF;
  return s == 0xFFFF ? -1 : s;
}
// Skill n in its mode at the unit (and its square).
inline i32 UseOn(const Think& t, i32 n, Unit* at) {
  return AiTaticsUseSkill(t.game, t.m, t.ctx->pMonStats->nSkillMode[n - 1], SkillN(t, n), at, 0, 0);
}
inline i32 Now(const Think& t) { return t.game->nFrame; }
inline i64 SquaredDistance(Unit* a, Unit* b) {
  const i64 dx = UnitGetX(a) - UnitGetX(b), dy = UnitGetY(a) - UnitGetY(b);
  return dx * dx + dy * dy;
}

// Another class's aip value (1..8) on the game's difficulty; 0 without its row.
inline i32 ClassAip(KGAMEDATA* game, i32 classId, i32 index) {
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(classId);
  if (!row || index < 1 || index > 8) return 0;
  return row->nAiParam[index - 1][game->bDifficulty > 2 ? 2 : game->bDifficulty];
}

// Run over walk: Run x 100 / Velocity - 100 within 0..120; 0 without a velocity.
inline i32 RunAdvantage(const MonStatsRecord* row) {
  if (!row || row->nVelocity < 1) return 0;
  const i32 v = row->nRun * 100 / row->nVelocity - 100;
  return v < 0 ? 0 : v > 120 ? 120 : v;
}

}  // namespace aithink
