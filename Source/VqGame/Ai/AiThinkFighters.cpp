/*
 * Holds the think routines of melee, caster, spawner and healer monsters, along with the assign
 * functions that prepare some of them. Most run as a lambda under WithTarget, which hands them a
 * Think with the monster, target and parameters; a few build that Think themselves or do without
 * one. They go through ordered tests and end the think at the first action chosen, so moving a
 * test changes how often the later ones are reached. What lasts between thinks is kept in the
 * control's values, whose meaning differs from routine to routine.
 */
#include "VqGame/Ai/AiThinkFighters.h"

#include <algorithm>
#include <cstdlib>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiThinkKit.h"
#include "VqGame/Ai/AiThinkSkills.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqGame/Ai/AiThinkSpawners.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterPopulate.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/MONSTER/MonsterSpawn.h"

using namespace aithink;

namespace {

constexpr u32 kModeDeath = 0, kModeS1 = 8;
constexpr i32 kStateSkillHeld = 12;
constexpr u32 kApproachFlags = 0xE;
constexpr i32 kSpawnedFamily = 96;
constexpr u16 kSpawnFlags = 0x42;

// The monster's level of its first skill; 0 without it.
i32 Skill1Level(const Think& t) {
  const i32 s = t.Skill1();
  const Skill* skill = s >= 0 ? SkillsGetUnitSkill(t.m, s) : nullptr;
  return skill ? SkillsGetLevel(t.m, skill, 1) : 0;
}

// Clears the state only when it is set, so it can be called in any think that does not cast.
void ClearHeld(const Think& t) {
  if (UnitHasState(t.m, kStateSkillHeld)) UnitSetState(t.m, kStateSkillHeld, 0);
}

// For callers that need just the unit; the distance and reach found with it are dropped.
Unit* TargetInReachOf(const Think& t) {
  i32 d = 0;
  u8 reach = 0;
  return AiTaticsFindTargetInRange(t.game, t.m, &d, &reach);
}

// Skill1 on the target once value 1's frame has passed; value 1 = now + aip6.
bool TimedSkill(const Think& t, i32 chance) {
  // The frame in value 1 itself still waits: a cast at frame 1000 with aip6 at 50 allows the next
  // at 1051. The random roll is made only once the time has passed.
  if (Now(t) <= t.Value(1) || !t.Roll(chance)) return false;
  t.UseSkill1();
  t.Value(1) = Now(t) + t.Aip(6);
  return true;
}

// Direction 0-7 of the steps (1,1), (0,1), (-1,1), (-1,0), (-1,-1), (0,-1),
// (1,-1), (1,0); a vector within about 22 degrees of an axis takes the axis.
constexpr i32 kStepX[8] = {1, 0, -1, -1, -1, 0, 1, 1};
constexpr i32 kStepY[8] = {1, 1, 1, 0, -1, -1, -1, 0};

// A part is dropped when it is less than two fifths of the other. (10, 3) gives 15 against 20, so
// y is dropped and the result is 7; (10, 4) reaches 20 and gives the diagonal 0.
i32 DirectionOf(i32 dx, i32 dy) {
  const i32 sx = std::abs(dx) * 5 >= std::abs(dy) * 2 ? (dx > 0) - (dx < 0) : 0;
  const i32 sy = std::abs(dy) * 5 >= std::abs(dx) * 2 ? (dy > 0) - (dy < 0) : 0;
  for (i32 d = 0; d < 8; ++d)
    if (kStepX[d] == sx && kStepY[d] == sy) return d;
  // Reached for a zero vector, when both units stand on the same spot; 0 keeps the result a valid
  // index.
  return 0;
}

}  // namespace

void AiThinkPlainMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (t.InReach()) {
      if (t.Roll(80)) t.Strike(kModeA1);
      else t.Idle(10);
    } else if (t.Roll(50)) {
      t.Walk();
    } else {
      t.Idle(10);
    }
  });
}

void AiThinkSingleStrike(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    // Once value 1 is set, each later think ends here, since nothing in this routine clears it.
    if (t.Value(1)) return t.Idle(50);
    if (!t.InReach()) return t.Idle(10);
    // Marked before the strike starts, so the one strike counts as spent however it ends.
    t.Value(1) = 1;
    t.Strike(kModeA1);
  });
}

void AiThinkWoundedCharger(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (t.InReach()) {
      t.Strike(kModeA1);
      return;
    }
    // The more it is hurt, the faster it comes.
    const i32 life = std::clamp(AiTaticsGetLifePercent(t.m), 0, 100);
    // Full life gives 0, 40 percent gives 30 and none gives 50. The clamp above keeps the value
    // within that range.
    AiTaticsSetMoveParams(t.m, 0, (100 - life) / 2, 0);
    t.Walk();
  });
}

void AiThinkRandomStrike(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  // The target may be null here. Neither branch reads it: the strike is aimed at the monster's own
  // position.
  const Think t{game, monster, ctx, ctx->pTarget};
  if (t.Roll(t.Aip(1))) AiTaticsModeAtPoint(game, monster, kModeA1, UnitGetX(monster), UnitGetY(monster));
  else t.Idle(15);
}

void AiThinkSkillLevelRange(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    // The skill's level is also its range: at level 8 a distance of 7 casts and 8 does not. A
    // monster without the skill has level 0 and fails the distance test as well.
    if (t.Skill1() >= 0 && t.Distance() < Skill1Level(t) && t.Roll(t.Aip(3)) && !UnitHasState(t.m, kStateSkillHeld)) {
      t.UseSkill1();
      return;
    }
    // Reached when no cast was made, which removes the held state and lets a later think cast
    // again.
    ClearHeld(t);
    if (t.InReach()) {
      if (t.Roll(t.Aip(1))) return void(t.Strike(kModeA1));
    } else if (t.Roll(t.Aip(2))) {
      AiTaticsWalkStep(t.game, t.m, t.target);
      return;
    }
    // Shared end for both failed rolls, the strike's in reach and the step's out of reach.
    t.Idle(t.Aip(4));
  });
}

void AiThinkStepStrike(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (!t.InReach()) {
      if (t.Roll(t.Aip(2))) AiTaticsWalkStep(t.game, t.m, t.target);
      else t.Idle(t.Aip(4));
      return;
    }
    if (!t.Roll(t.Aip(1))) return t.Idle(t.Aip(4));
    // Two rolls in a row: with aip1 at 80 and aip3 at 25, an in-reach think strikes in 60 percent,
    // uses the skill in 20 and idles in 20.
    if (!t.Roll(t.Aip(3))) t.Strike(kModeA1);
    else AiTaticsUseSkill(t.game, t.m, kModeA2, t.Skill1(), t.target, 0, 0);
  });
}

void AiThinkLevelledSkillMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    // The floor of 1 keeps the distance test meaningful for a monster that lacks the skill.
    const i32 level = std::max(1, Skill1Level(t));
    bool reachBranch = t.InReach();
    if (t.Skill1() >= 0 && !t.InReach() && t.Distance() < level) {
      // A held skill is ended in this think and not cast again before the next one, so the two
      // never fall together.
      if (UnitHasState(t.m, kStateSkillHeld)) {
        ClearHeld(t);
      } else if (TimedSkill(t, t.Aip(1))) {
        return;
      }
    } else {
      // In reach or beyond the skill's range the held state has no use and is cleared.
      ClearHeld(t);
    }
    if (reachBranch) {
      if (TimedSkill(t, t.Aip(2))) return;
      // The rolls are chained once the timed skill has declined: with aip3 at 60 and aip5 at 50,
      // it strikes in 60 percent, idles in 20 and closes in in 20.
      if (t.Roll(t.Aip(3))) return void(t.Strike(kModeA1));
      if (!t.Roll(t.Aip(5))) return t.Idle(5);
      AiTaticsApproach(t.game, t.m, t.target, 3, 0);
      return;
    }
    if (!t.Roll(t.Aip(4))) t.Idle(10);
    else t.Walk();
  });
}

// Alternates a run of casts with a run of strikes. Value 1 is the phase, value 2 the actions left
// in it and value 3 the frame before which the monster only idles.
void AiThinkSkillAttackPhases(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& phase = t.Value(1);
    i32& left = t.Value(2);
    i32& next = t.Value(3);
    // All three at zero marks a fresh control. After the first action value 3 holds a frame, so
    // the start is not repeated.
    if (next == 0 && phase == 0 && left == 0) left = t.Aip(1);  // the first think
    if (Now(t) < next) return t.Idle(10);
    // A monster without the skill falls through to the strikes and stays in phase 0, repeating
    // them in runs of aip1.
    if (phase == 0 && t.Skill1() >= 0) {
      t.UseSkill1();
      // With aip1 = 3, aip2 = 20 and aip3 = 60, three casts come 20 frames apart and the strikes
      // start 60 frames after the last. A run length of zero still gives one action, because the
      // count drops before it is tested.
      if (--left > 0) {
        next = Now(t) + t.Aip(2);
      } else {
        phase = 1;
        left = t.Aip(4);
        next = Now(t) + t.Aip(3);
      }
      return;
    }
    t.Strike(kModeA1);
    if (--left > 0) {
      next = Now(t) + t.Aip(6);
    } else {
      phase = 0;
      left = t.Aip(1);
      next = Now(t) + t.Aip(5);
    }
  });
}

void AiThinkApproachCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    // The flags are set again in each think, before the reach test, so they hold for every branch
    // below.
    t.m->dwFlags |= kApproachFlags;
    if (t.InReach()) {
      if (t.Roll(t.Aip(1))) t.Strike(kModeA1);
      else t.Idle(t.Aip(2));
      return;
    }
    const i32 d = t.Distance();
    // The cast needs an open way and a distance from 6 up to just below aip3. The roll comes last
    // and is made only if all else fits.
    if (SkillN(t, 2) >= 0 && AiTaticsIsApproachOpen(t.m, t.target) && d >= 6 && d < t.Aip(3) && t.Roll(t.Aip(4))) {
      UseOn(t, 2, t.target);
      return;
    }
    if (t.Roll(t.Aip(5))) return void(t.Walk());
    if (!t.Roll(t.Aip(6))) return t.Idle(t.Aip(7));
    AiTaticsWalkToDistance(t.game, t.m, t.target, 4, 0);
  });
}

void AiThinkKiterWithKin(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32 d = 0x7FFFFFFF;
    u8 reach = 0;
    Unit* other = AiTaticsFindTargetInRange(t.game, t.m, &d, &reach);
    // The search may have written a distance although it found nothing; the reset makes "no unit"
    // count as far away in the tests below.
    if (!other) d = 0x7FFFFFFF;
    if (d < 8 && t.Roll(t.Aip(4))) {
      AiTaticsWalkAway(t.game, t.m, t.target, 16, 1);
      return;
    }
    // With aip6 at 20 this applies from a distance of 15, so it overlaps the strike range below:
    // at 15 to 19 the roll decides between wandering and striking.
    if (d > t.Aip(6) - 6 && t.Roll(t.Aip(1))) {
      AiTaticsWanderNearUnit(t.game, t.m, t.target, 4);
      return;
    }
    if (other && d < t.Aip(6)) {
      if (t.Roll(t.Aip(2))) AiTaticsModeOnUnit(t.game, t.m, kModeA1, other);
      else t.Idle(t.Aip(5));
      return;
    }
    AiSearchRecord kin;
    AiTaticsScanUnits(t.game, t.m, &kin, &MonsterAIFindNearestKinCallback, 1);
    // aip3 is compared with a squared distance, so 100 means that kin more than 10 away are
    // joined.
    if (kin.pBest && kin.nBestSquared > t.Aip(3)) AiTaticsWalkToUnit(t.game, t.m, kin.pBest, kWalkFlags);
    else t.Idle(t.Aip(5));
  });
}

i32 AiCircleNextDirection(i32 towardTarget, i32 previous) {
  static constexpr u8 kNext[8][8] = {
      {0, 0, 1, 2, 5, 6, 7, 0}, {1, 1, 1, 2, 3, 6, 7, 0}, {1, 2, 2, 2, 3, 4, 7, 0}, {1, 2, 3, 3, 3, 4, 5, 6},
      {1, 2, 3, 4, 4, 4, 5, 6}, {7, 2, 3, 4, 5, 5, 5, 6}, {7, 0, 3, 4, 5, 6, 6, 6}, {7, 0, 1, 4, 5, 6, 7, 7},
  };
  // The row is the direction to the target and the column the previous one. The masks keep both
  // indexes within the table for whatever value the control holds.
  return kNext[towardTarget & 7][previous & 7];
}

void AiThinkCircleCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    const i32 skill = t.Skill1();
    const u32 mode = t.ctx->pMonStats ? t.ctx->pMonStats->nSkillMode[0] : kModeS1;
    // A zero in value 1 marks the first think: the skill is cast on the monster's own spot, and
    // the direction starts at 0. Storing the current frame keeps this from happening again.
    if (skill >= 0 && t.Value(1) == 0) {
      AiTaticsUseSkill(t.game, t.m, mode, skill, nullptr, UnitGetX(t.m), UnitGetY(t.m));
      t.Value(3) = 0;
      t.Value(1) = Now(t);
      return;
    }
    // A think without a cast takes one off the count in value 2, down to 0, so pauses put off the
    // long wait.
    auto ease = [&](i32 idle) {
      t.Value(2) = std::max(0, t.Value(2) - 1);
      t.Idle(idle);
    };
    if (Now(t) < t.Value(1)) return t.Idle(10);
    if (t.Distance() > t.Aip(4)) return ease(15);
    const i32 tx = UnitGetX(t.target), ty = UnitGetY(t.target);
    const i32 dir = AiCircleNextDirection(DirectionOf(tx - UnitGetX(t.m), ty - UnitGetY(t.m)), t.Value(3));
    // Stored before the checks below, so the direction goes on turning even in thinks where the
    // cast is not possible.
    t.Value(3) = dir;
    // The step applies to each axis: with aip5 at 3, direction 2 moves the point by (-3, +3), and
    // direction 3 by (-3, 0).
    const i32 px = UnitGetX(t.m) + t.Aip(5) * kStepX[dir], py = UnitGetY(t.m) + t.Aip(5) * kStepY[dir];
    auto* path = static_cast<UnitPath*>(t.m->hPath);
    if (path) PathSetTargetUnit(path, t.target);
    // Both the next point and the target's own position must be open to the skill, although only
    // the point is cast at.
    if (skill >= 0 && AiCanUseSkillAt(t.game, t.m, skill, nullptr, px, py) &&
        AiCanUseSkillAt(t.game, t.m, skill, t.target, tx, ty)) {
      AiTaticsUseSkill(t.game, t.m, mode, skill, nullptr, px, py);
      // The path was aimed at the target above; after the cast it is set to the point that was
      // used.
      if (path) PathSetTargetCoords(path, px, py);
      // With aip2 at 4, the first four casts are each followed by the short wait aip1 and the
      // fifth by the long wait aip3, after which the count starts again.
      if (++t.Value(2) <= t.Aip(2)) {
        t.Value(1) = Now(t) + t.Aip(1);
      } else {
        t.Value(1) = Now(t) + t.Aip(3);
        t.Value(2) = 0;
      }
      return;
    }
    ease(10);
  });
}

void AiAssignLifetime(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  const u16 s = ctx->pMonStats ? ctx->pMonStats->wSkill[0] : 0xFFFF;
  const SkillsRecord* rec = s != 0xFFFF && s >= 1 ? DataTablesGetSkillsRecord(s) : nullptr;
  // Value 0 becomes the frame at which AiThinkTimedExpire ends the monster. Without a usable skill
  // record nothing is added, so its first think already ends it.
  ctx->pControl->anValues[0] = game->nFrame + (rec ? rec->nParam2 : 0);
}

void AiThinkTimedExpire(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  // The last frame counts as expired: at exactly the stored frame the monster goes into its death
  // mode.
  if (game->nFrame < ctx->pControl->anValues[0]) AiTaticsIdle(game, monster, 15);
  else AiTaticsModeAtPoint(game, monster, kModeDeath, 0, 0);
}

void AiThinkSpawnerLimited(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& next = t.Value(1);
    i32& left = t.Value(2);
    // Value 1 stays 0 until the first spawn, so the count is filled again in each think up to then
    // and only afterwards runs down.
    if (next == 0) left = t.Aip(1);
    if (t.Distance() <= t.Aip(2)) {
      // The death is checked inside the distance test, so a spent spawner stays until a target
      // comes within aip2.
      if (left <= 0) {
        AiTaticsModeAtPoint(t.game, t.m, kModeDeath, 0, 0);
        return;
      }
      GameRoom* room = UnitGetRoom(t.m);
      if (Now(t) > next && room) {
        const i32 cls = MonsterGetLevelVariant(room, kSpawnedFamily);
        i32 x = UnitGetX(t.m), y = UnitGetY(t.m);
        // The search may move x and y to a free square, and the spawn uses the moved position. The
        // count and timer change only if both calls succeed, so a blocked spawner tries again in
        // its next think.
        if (MonsterFindFreeSquare(t.game, room, nullptr, cls, &x, &y, 0) &&
            MonsterSpawnAt(t.game, room, x, y, cls, 1, 2, kSpawnFlags)) {
          --left;
          next = Now(t) + t.Aip(3);
        }
      }
    }
    t.Idle(15);
  });
}

namespace {

constexpr u32 kListCurse = 32;
constexpr i32 kStatMaxLife = 7, kStatMaxMana = 9;
constexpr u32 kModeS3 = 9;

// Skill n when the class has one above id 0.
bool HasPositive(const Think& t, i32 n) { return SkillN(t, n) > 0; }

// The first of the four support skills whose rule holds, on an uncursed
// target within aip4.
bool Support(const Think& t) {
  // The curse test applies to the target. The roll is made only for an uncursed target below aip4,
  // and a failed one rules out all four skills for this think.
  if (StatsGetListWithFlag(t.target, kListCurse) || t.Distance() >= t.Aip(4) || !t.Roll(t.Aip(3))) return false;
  const bool player = t.target->eType == UNIT_PLAYER;
  i32 n = 0;
  // The order sets the priority, since the first fitting rule wins: target life at least aip7, own
  // life at most aip8, then skill 3, and skill 4 for players alone. Skill 3 passes over players
  // whose maximum mana is at least their maximum life.
  if (HasPositive(t, 1) && AiTaticsGetLifePercent(t.target) >= t.Aip(7)) n = 1;
  else if (HasPositive(t, 2) && AiTaticsGetLifePercent(t.m) <= t.Aip(8)) n = 2;
  else if (HasPositive(t, 3) && !(player && StatsGetUnitStat(t.target, kStatMaxMana, 0) >=
                                              StatsGetUnitStat(t.target, kStatMaxLife, 0)))
    n = 3;
  else if (HasPositive(t, 4) && player) n = 4;
  if (!n) return false;
  UseOn(t, n, t.target);
  return true;
}

}  // namespace

void AiThinkSupportCasterA(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (Support(t)) return;
    if (t.InReach()) {
      if (t.Roll(t.Aip(1))) t.Strike(kModeA1);
      else t.Idle(t.Aip(5));
      return;
    }
    // aip8 has two uses here: Support reads it as the life limit for skill 2, and this branch as
    // the percent chance of skill 5. At 0 the branch is off.
    if (HasPositive(t, 5) && t.Aip(8) >= 1) {
      Unit* other = TargetInReachOf(t);
      if (other && t.Roll(t.Aip(8))) return void(UseOn(t, 5, other));
    }
    if (t.Roll(t.Aip(2))) t.Walk();
    else t.Idle(t.Aip(6));
  });
}

void AiThinkSupportCasterB(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (Support(t)) return;
    if (t.InReach()) {
      // If the walk away cannot start, the monster goes on to the strike roll instead of losing
      // the think.
      if (t.Roll(t.Aip(3)) && AiTaticsWalkAway(t.game, t.m, t.target, t.Aip(4), 1)) return;
      if (t.Roll(t.Aip(1))) t.Strike(kModeA1);
      else t.Idle(t.Aip(6));
      return;
    }
    if (SkillN(t, 5) >= 0 && t.Aip(8) >= 1) {
      Unit* other = TargetInReachOf(t);
      // aip8 only switches this branch on; the chance comes from aip5, unlike in the other support
      // caster.
      if (other && t.Roll(t.Aip(5))) return void(UseOn(t, 5, other));
    }
    // aip4 is the distance kept from the target as well as the range of the support skills, and
    // aip3 the chance of both.
    if (t.Distance() < t.Aip(4) && t.Roll(t.Aip(3))) {
      AiTaticsWalkAway(t.game, t.m, t.target, t.Aip(4), 1);
      return;
    }
    // Monsters without a skill 5 attack in mode S3 instead, at the same aip5 chance.
    if (SkillN(t, 5) < 0) {
      Unit* other = TargetInReachOf(t);
      if (other && t.Roll(t.Aip(5))) return void(AiTaticsModeOnUnit(t.game, t.m, kModeS3, other));
    }
    if (t.Roll(t.Aip(2))) t.Walk();
    else if (t.Roll(50)) AiTaticsApproach(t.game, t.m, t.target, 6, 1);
    else t.Idle(t.Aip(6));
  });
}

namespace {

constexpr u32 kFlagNoDrop = 0x20000;
constexpr i32 kSpawnTestClass = 334, kRegionTestClass = 528, kRegionSkill = 167;
constexpr i32 kRegionFallback = 496, kRegionDefault = 453;
constexpr u32 kNoClass = 0xFFFFFFFFu;

// Spent: no treasure, and the spawner dies.
void SpentDies(const Think& t) {
  // The flag is set before the mode change, so it is already in place when the death begins.
  t.m->dwFlags |= kFlagNoDrop;
  AiTaticsModeAtPoint(t.game, t.m, kModeDeath, 0, 0);
}

}  // namespace

void AiThinkSpawnerSkill(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  const Think t{game, monster, ctx, ctx->pTarget};
  if (ctx->nDistance <= t.Aip(2)) {
    // "Greater than" allows one use more than aip1: with 3, the skill is used at counts 0, 1, 2
    // and 3, and the spawner dies at 4.
    if (t.Value(2) > t.Aip(1)) return SpentDies(t);
    GameRoom* room = UnitGetRoom(monster);
    if (t.Skill1() >= 0 && Now(t) > t.Value(1) && room &&
        AiCanSpawnAt(game, room, kSpawnTestClass, UnitGetX(monster), UnitGetY(monster))) {
      // Time and count are written before the skill is used and its result is not read, so a use
      // that fails to start is counted too.
      t.Value(1) = Now(t) + t.Aip(3);
      ++t.Value(2);
      AiTaticsUseSkill(game, monster, ctx->pMonStats->nSkillMode[0], t.Skill1(), t.target, UnitGetX(monster),
                       UnitGetY(monster));
      return;
    }
  }
  t.Idle(25);
}

i32 AiChooseRegionSpawnClass(KGAMEDATA* game, Unit* monster) {
  GameRoom* room = monster ? UnitGetRoom(monster) : nullptr;
  MonsterRegion* region = game && room ? MonsterRegionOfRoom(game, room) : nullptr;
  if (!region || region->nEntries == 0) return kRegionDefault;
  // The region's own count is capped at the array size, which keeps the pick and the loop within
  // the array.
  const i32 n = std::min<i32>(region->nEntries, MONSTER_REGION_ENTRIES);
  auto generic = [&](i32 i) {
    return DataTablesMonStatsHasFlag(region->aEntries[i].nClass, MONSTATS_FLAG_GENERICSPAWN) != 0;
  };
  const i32 pick = static_cast<i32>(SeedRoll(&monster->tSeed, static_cast<u32>(n)));
  // If the random pick may not be spawned, the first entry that may is taken, which favours early
  // entries. With four entries and only 1 and 3 allowed, entry 1 comes up in three picks of four.
  if (generic(pick)) return region->aEntries[pick].nClass;
  for (i32 i = 0; i < n; ++i)
    if (generic(i)) return region->aEntries[i].nClass;
  return kRegionFallback;
}

void AiAssignSpawnClass(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  AiAssignSpawnTimer(game, monster, ctx);
  // Marks the class as not chosen; AiThinkRegionSpawner picks one in its next think with a target.
  if (MonsterAiControl* c = AiGeneralGetControl(monster)) c->dwSpawnClass = kNoClass;
}

void AiThinkRegionSpawner(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    MonsterAiControl* c = t.ctx->pControl;
    // Chosen once and then kept, so a spawner brings out a single class for its whole life.
    if (c->dwSpawnClass == kNoClass) c->dwSpawnClass = static_cast<u32>(AiChooseRegionSpawnClass(t.game, t.m));
    if (t.Distance() < 21) {
      // "At least" makes aip3 the exact number of spawns, after which the next think with a target
      // nearer than 21 ends the spawner.
      if (t.Value(2) >= t.Aip(3)) return SpentDies(t);
      if (Now(t) - t.Value(1) >= t.Aip(1)) {
        // The time is stored before the checks, so a failed attempt also waits the full aip1
        // before the next.
        t.Value(1) = Now(t);
        // A fallback class the table does not hold spawns nothing.
        const i32 cls = static_cast<i32>(c->dwSpawnClass);
        if (cls < 0 || cls >= DataTablesGetMonStatsCount()) {
          LogPrintf("[AiThinkRegionSpawner] monster %u: spawn class %d is not in the monster table", t.m->dwUnitId,
                    cls);
        } else if (GameRoom* room = UnitGetRoom(t.m);
                   room && AiCanSpawnAt(t.game, room, kRegionTestClass, UnitGetX(t.m), UnitGetY(t.m))) {
          ++t.Value(2);
          AiTaticsSequenceSkill(t.game, t.m, kRegionSkill, t.target, 0, 0);
          return;
        }
      }
    }
    t.Idle(20);
  });
}

i32 AiFindWoundedAllyCallback(KGAMEDATA*, Unit* healer, Unit* u, AiSearchRecord* record) {
  if (u == healer || u->eType != UNIT_MONSTER || u->dwMode == kModeDeath || u->dwMode == 12) return 0;
  const i32 align = UnitGetAlignment(u);
  // Only alignment 0 on both sides counts, and 2500 is the square of 50, the greatest distance
  // allowed.
  if (align != 0 || align != UnitGetAlignment(healer) || SquaredDistance(healer, u) > 2500) return 0;
  const i32 life = AiTaticsGetLifePercent(u);
  // nBestDistance holds a life percentage here, not a distance. Of two allies with equal life the
  // first one found stays.
  if (life > 75 || life >= record->nBestDistance) return 0;
  record->pBest = u;
  record->nBestDistance = life;  // the lowest life so far
  return 0;
}

void AiThinkHealerCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& engaged = t.Value(1);
    i32& nextSkill = t.Value(2);
    const i32 d = t.Distance();
    // Value 1 divides the think: at 0 the monster keeps back to heal, cast and shoot, at 1 it
    // fights. Falling through this block without a return also leads to the fight.
    if (!engaged) {
      if (t.InReach()) {
        if (!t.Roll(t.Aip(1))) {
          AiTaticsWalkAway(t.game, t.m, t.target, 6, 1);
        } else {
          engaged = 1;
          t.Strike(kModeA1);
        }
        return;
      }
      // The timer in value 2 is shared by the heal and the first skill. If no wounded ally is
      // found it stays as it is, and the first skill can still be used in this think.
      if (SkillN(t, 2) >= 0 && Now(t) > nextSkill && t.Roll(t.Aip(2))) {
        AiSearchRecord s;
        AiTaticsScanUnits(t.game, t.m, &s, &AiFindWoundedAllyCallback, 1);
        if (s.pBest) {
          UseOn(t, 2, s.pBest);
          nextSkill = Now(t) + t.Aip(3);
          return;
        }
      }
      if (t.Skill1() >= 0 && Now(t) > nextSkill && d < t.Aip(8) && t.Roll(t.Aip(4))) {
        static constexpr i32 kOffsets[4][2] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
        // Picks one of four corners, so the skill lands 5 to each side of the target and not on
        // it.
        const auto& o = kOffsets[SeedRoll(&t.m->tSeed, 4)];
        AiTaticsUseSkill(t.game, t.m, t.ctx->pMonStats->nSkillMode[0], t.Skill1(), t.target,
                         UnitGetX(t.target) + o[0], UnitGetY(t.target) + o[1]);
        nextSkill = Now(t) + 100;
        return;
      }
      const u16 missile = t.ctx->pMonStats ? t.ctx->pMonStats->awMissiles[MONSTATS_MISS_S1] : 0xFFFF;
      const MissilesRecord* shot = missile != 0xFFFF ? DataTablesGetMissileRecord(missile) : nullptr;
      // Two are taken off the missile's range: with a range of 20 the monster shoots from 17 or
      // nearer.
      if (t.Aip(5) > 0 && shot && shot->nRange - 2 > d && t.Roll(t.Aip(5))) {
        AiTaticsModeOnUnit(t.game, t.m, kModeS1, t.target);
        return;
      }
      // Four times in five the monster moves and stays back. Otherwise it runs on into the fight
      // below, which sets value 1.
      if (t.Roll(80)) {
        if (d <= t.Aip(8)) AiTaticsApproach(t.game, t.m, t.target, 3, 0);
        else AiTaticsWalkToUnitSteps(t.game, t.m, t.target, 6);
        return;
      }
    }
    engaged = 1;
    if (!t.InReach()) {
      if (d < 6 && t.Roll(t.Aip(7))) return void(AiTaticsModeOnUnit(t.game, t.m, kModeS1, t.target));
      if (t.Roll(t.Aip(6))) {
        // Leaving the fight out of reach costs an idle think; the next one starts again with the
        // block above.
        engaged = 0;
        return t.Idle(10);
      }
      // Out of reach, 30 percent of the remaining thinks go to wandering, the others to walking at
      // the target.
      if (!t.Roll(70)) return void(AiTaticsWander(t.game, t.m, 12));
      t.Walk();
      return;
    }
    if (t.Roll(t.Aip(7))) return void(AiTaticsModeOnUnit(t.game, t.m, kModeS1, t.target));
    // In reach, leaving the fight comes with a walk away, so the monster does not start its next
    // think next to the target.
    if (t.Roll(t.Aip(6))) {
      AiTaticsWalkAway(t.game, t.m, t.target, 6, 1);
      engaged = 0;
    } else if (!t.Roll(90)) {
      t.Idle(10);
    } else {
      t.Strike(kModeA1);
    }
  });
}
