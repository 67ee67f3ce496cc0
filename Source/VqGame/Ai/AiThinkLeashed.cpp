/*
 * Runs a fighter that is tied to a home point. Its first think stores the square it stands on as
 * command 10, and later thinks read that back through AiLeashedFighterHome. A think then works
 * through its choices in a fixed order: wait, return home, close in, cast, turn on another target,
 * back off, strike. AI value 3 carries a return over several thinks, so AiAssignClearValue3 clears
 * it when the think is assigned.
 */
#include "VqGame/Ai/AiThinkLeashed.h"

#include <algorithm>

#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiThinkKit.h"
#include "VqGame/GAME/Event.h"

using namespace aithink;

namespace {

constexpr u32 kCommandHome = 10;
constexpr i32 kNear = 46;          // beyond it the fighter waits
constexpr i32 kTargetLeash = 50;   // a target this far from home is not followed
constexpr i32 kSelfLeash = 51;     // nor is one that drew the fighter this far
constexpr i32 kHomeReached = 5;
constexpr i32 kFar = 21;
constexpr i32 kRunKind = 7, kRunValue = 100;
constexpr i32 kEventAi = 2;

void DropThinks(const Think& t) { EventRemoveUnitEventsOfType(t.game, t.m, kEventAi, 0); }

void RunSetUp(const Think& t) { AiTaticsSetMoveParams(t.m, kRunKind, kRunValue, 0); }

void RunHome(const Think& t, i32 x, i32 y) {
  RunSetUp(t);
  AiTaticsRunToPointHold(t.game, t.m, x, y);
}

// A refused run leaves the fighter without thinks when `hold` is set.
void RunNearTarget(const Think& t, i32 range, bool hold) {
  RunSetUp(t);
  if (!AiTaticsRunNearUnit(t.game, t.m, t.target, range) && hold) DropThinks(t);
}

i32 Difficulty(const Think& t) { return t.game->bDifficulty > 2 ? 2 : t.game->bDifficulty; }

i32 SkillOf(const Think& t, i32 slot) {
  const u16 s = t.ctx->pMonStats ? t.ctx->pMonStats->wSkill[slot] : 0xFFFF;
  return s == 0xFFFF ? -1 : s;
}

// Skill1 at a point 5-19 squares off the target on one axis and less than
// that on the other, each sign at random.
void CastAroundTarget(const Think& t) {
  // The first offset is 5 to 19, so the range of the second roll is never zero. With a = 12 and b
  // = 7, a swap and a minus on the first axis give (-7, 12), and a target at (100, 200) gets the
  // cast at (93, 212).
  SeedRecord* seed = &t.m->tSeed;
  i32 a = 5 + static_cast<i32>(SeedRoll(seed, 15));
  i32 b = static_cast<i32>(SeedRoll(seed, a));
  if (SeedRoll(seed, 2)) std::swap(a, b);
  if (SeedRoll(seed, 2)) a = -a;
  if (SeedRoll(seed, 2)) b = -b;
  i32 x = 0, y = 0;
  UnitGetCoords(t.target, &x, &y);
  AiTaticsUseSkill(t.game, t.m, t.ctx->pMonStats->nSkillMode[0], SkillOf(t, 0), nullptr, x + a, y + b);
}

}  // namespace

bool AiLeashedFighterHome(Unit* monster, i32* x, i32* y) {
  const AiCommand* home = monster ? AiGeneralFindCommand(monster, kCommandHome, 0) : nullptr;
  if (!home) return false;
  *x = static_cast<i32>(home->adwParams[0]);
  *y = static_cast<i32>(home->adwParams[1]);
  return true;
}

void AiAssignClearValue3(KGAMEDATA*, Unit* monster, MonsterAiThinkContext*) { AiGeneralSetValue(monster, 3, 0); }

void AiThinkLeashedFighter(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32 hx = 0, hy = 0;
    if (!AiLeashedFighterHome(t.m, &hx, &hy)) {
      UnitGetCoords(t.m, &hx, &hy);
      AiCommand home{};
      home.dwId = kCommandHome;
      home.adwParams[0] = static_cast<u32>(hx);
      home.adwParams[1] = static_cast<u32>(hy);
      AiGeneralPushCommand(t.game, t.m, &home);
    }
    const i32 d = t.Distance();
    const i32 targetFromHome = AiTaticsGetPointDistance(t.target, hx, hy);
    // Tested before the leash, so even a fighter on its way home waits while its target is 46 or
    // more away.
    if (d >= kNear) return t.Idle(5);
    const i32 fromHome = AiTaticsGetPointDistance(t.m, hx, hy);
    if (targetFromHome >= kTargetLeash || fromHome >= kSelfLeash) {
      t.Value(3) = 1;
      return RunHome(t, hx, hy);
    }
    // A return starts at 50 or 51 squares but ends only within 5. Without the flag the fighter
    // would turn round just inside the leash and be drawn out again.
    if (t.Value(3) && fromHome > kHomeReached) return RunHome(t, hx, hy);
    t.Value(3) = 0;

    // Stops at half the distance but not under 12: from 40 it runs to 20, from 21 to 12.
    if (d >= kFar) return RunNearTarget(t, std::max(12, d / 2), true);

    // Grows even while the target is in reach, so after 34 thinks without a cast (102) the roll
    // cannot fail. The cap is 8, 10 or 12 casts by difficulty.
    t.Value(1) += 3;
    if (SkillOf(t, 0) >= 0 && !t.InReach() && t.Value(2) < 2 * Difficulty(t) + 8 && t.Roll(t.Value(1))) {
      CastAroundTarget(t);
      ++t.Value(2);
      t.Value(1) = 0;
      return;
    }

    if (d > 5) {
      if (t.Roll(5)) return RunNearTarget(t, 12, false);
      i32 od = 0;
      u8 oReach = 0;
      Unit* other = AiTaticsFindTargetInRange(t.game, t.m, &od, &oReach);
      // A fighter that was just hit keeps to its own target. Otherwise the second skill has a 40,
      // 50 or 60 percent chance by difficulty before the plain strike.
      if (other && !AiTaticsWasJustHit(t.m) && t.Roll(80)) {
        if (SkillOf(t, 1) >= 0 && t.Roll((Difficulty(t) + 4) * 10)) {
          AiTaticsUseSkill(t.game, t.m, t.ctx->pMonStats->nSkillMode[1], SkillOf(t, 1), other, 0, 0);
          return;
        }
        AiTaticsModeOnUnit(t.game, t.m, kModeA1, other);
        return;
      }
      AiTaticsSetMoveParams(t.m, 0, 50, 0);
      if (AiTaticsApproach(t.game, t.m, t.target, 4, 1)) return;
    }

    // Reached within 5 squares or after a refused approach. At distance 4 it asks for 8 more,
    // which restores the 12.
    if (d < 12 && t.Roll(30)) {
      RunSetUp(t);
      AiTaticsRunAway(t.game, t.m, t.target, 12 - d, 1);
      return;
    }
    t.Strike(kModeA1);
  });
}
