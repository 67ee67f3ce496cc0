/*
 * Runs single thinks of monsters that fight from a distance: casters, shooters that keep a gap,
 * and turrets. An AiThink function builds a Think, or has WithTarget do so, then goes down a list
 * of conditions on distance, life, hits taken and rolls until one gives the monster its order.
 * Numbers read through Aip tune the conditions, while the slots behind Value carry phases,
 * cool-downs and counters from one think to the next. Second adds another target, out of melee
 * reach, for the shots. Because the first fitting branch normally ends the think, the order of the
 * branches is the monster's priority list.
 */
#include "VqGame/Ai/AiThinkRanged.h"

#include <algorithm>
#include <cstdlib>

#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiThinkKit.h"
#include "VqGame/Ai/AiThinkSkills.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqGame/QUESTS/A2Scripts.h"

using namespace aithink;

namespace {

// Stands for "no distance" and "no life found yet". As the largest i32 it fails tests such as d <
// 20 and passes tests such as d > 20, so code that skips the null check on a second target must
// expect both.
constexpr i32 kNone = 0x7FFFFFFF;
constexpr i32 kCooldownThinks = 11;
constexpr i32 kStatLife = 6;
constexpr i32 kStatColdResist = 43, kStatFireResist = 39;
constexpr i32 kCasterReach = 32 * 32;
constexpr i32 kEventThink = 2;
constexpr u32 kModeDead = 12;
constexpr u32 kFlagUsable = 0x2;
constexpr i32 kRaisableA = 19, kRaisableB = 58;
// kTypeNoRaise is both other bits together, 0x4 + 0x8 = 12, so a test against it catches a corpse
// that carries either one.
constexpr u32 kTypeChampion = 0x4, kTypeUnique = 0x8, kTypeNoRaise = 12;
constexpr i32 kScanOwnCorpse = 9;
constexpr u32 kCommandAttack = 1;

// Takes a new roll at each call, so two calls in one chain of conditions are independent of each
// other.
bool Even(const Think& t) { return (AiThinkRoll(t.m) & 1) == 0; }
// A roll below n; a bound of 0 or less answers 0 and takes no step of the seed.
i32 RollOut(const Think& t, i32 n) { return n > 0 ? static_cast<i32>(SeedRoll(&t.m->tSeed, n)) : 0; }
bool Hit(const Think& t) { return AiTaticsWasJustHit(t.m) != 0; }
i32 Life(const Think& t) { return AiTaticsGetLifePercent(t.m); }
i32 WalkOn(const Think& t) { return t.Walk(); }
i32 Approach(const Think& t, i32 distance, BOOL keep) {
  return AiTaticsApproach(t.game, t.m, t.target, distance, keep);
}
i32 StrikeAt(const Think& t, Unit* at) { return AiTaticsModeOnUnit(t.game, t.m, kModeA1, at); }

// The nearest valid target out of melee reach, and its distance (kNone without one).
Unit* Second(const Think& t, i32* d) {
  u8 in = 0;
  *d = kNone;
  Unit* u = AiTaticsFindTargetInRange(t.game, t.m, d, &in);
  // Resets the distance when nothing was found, so that callers can compare *d without looking at
  // the pointer first.
  if (!u) *d = kNone;
  return u;
}

// ---- row 28 ----

struct Ranged28 {
  const Think& t;
  Unit* second;
  i32 d;
  // Bit 1 permits the skill 1 or 4 shots, bit 2 permits skill 2 and bit 4 permits skill 3; a value
  // of 5 therefore allows the shots and skill 3 but not skill 2.
  i32 bits;
  // A reference into the monster's AI values: CooledSkill can write it although it is const, and
  // the new count is still there at the next think.
  i32& cooldown;

  // Skill2 or Skill3 when its bit is set and the shared cool-down is over.
  bool CooledSkill() const {
    // Both skills share one cool-down but roll separately, so skill 3 gets its chance when the
    // roll for skill 2 fails. The count is set to 11 and lowered before the test in later thinks,
    // which blocks the next ten and frees the eleventh.
    if ((bits & 2) && cooldown == 0 && SkillN(t, 2) >= 0 && t.Roll(t.Aip(4))) {
      UseOn(t, 2, t.target);
      cooldown = kCooldownThinks;
      return true;
    }
    if ((bits & 4) && cooldown == 0 && SkillN(t, 3) >= 0 && t.Roll(t.Aip(4))) {
      UseOn(t, 3, t.target);
      cooldown = kCooldownThinks;
      return true;
    }
    return false;
  }
  // Needs a second target. Callers come here only when their shots flag is set, and that flag
  // includes the null check.
  void Final() const { UseOn(t, Even(t) ? 4 : 1, second); }
};

// ---- row 50 ----

struct CasterScan {
  AiSearchRecord base;
  Unit* weakest = nullptr;
  i32 weakestLife = kNone;
};

// Notes the hostile unit with the least life within 32 squares. Distances are compared squared, so
// dx 20 and dy 25 give 1025, just over the limit of 1024. It returns 0 for every unit, chosen or
// not, and leaves its result in the record.
i32 AiCasterScanCallback(KGAMEDATA* game, Unit* monster, Unit* u, AiSearchRecord* record) {
  auto* s = reinterpret_cast<CasterScan*>(record);
  if (u == monster || (u->dwFlags & 0x10000) || !(u->dwFlags & 0x4) || !SUnitsAreHostile(game, monster, u)) return 0;
  const i64 dx = UnitGetX(u) - UnitGetX(monster), dy = UnitGetY(u) - UnitGetY(monster);
  if (dx * dx + dy * dy > kCasterReach) return 0;
  ++s->base.nCount;
  // The stat keeps its fraction in the low 8 bits: 2560 is 10 life. On equal whole life the unit
  // found first stays, because the comparison is strict.
  const i32 life = StatsGetUnitStat(u, kStatLife, 0) >> 8;
  if (life < s->weakestLife) s->weakest = u, s->weakestLife = life;
  return 0;
}

// Prefers the weakest unit only when the roll against AI value 2 succeeds; otherwise, or when the
// scan found nobody, the think's own target is used.
Unit* AiCasterPickTarget(const Think& t) {
  CasterScan s;
  AiTaticsScanRoomUnits(t.game, t.m, &s.base, &AiCasterScanCallback);
  if (s.weakest && t.Roll(t.Aip(2))) return s.weakest;
  return t.target;
}

// ---- row 13 ----

struct RaisableScan {
  AiSearchRecord base;
  i64 radius = 0;
};

// Accepts a usable dead monster of base class 19 or 58 with alignment 0, neither hidden nor marked
// by the other state, and neither champion nor unique. Each match overwrites pBest, so the last
// one in scan order is kept, not the nearest.
i32 AiFindRaisableCorpseCallback(KGAMEDATA*, Unit* monster, Unit* u, AiSearchRecord* record) {
  auto* s = reinterpret_cast<RaisableScan*>(record);
  if (u == monster || u->eType != UNIT_MONSTER || u->dwMode != kModeDead || !(u->dwFlags & kFlagUsable)) return 0;
  const i32 family = MonsterGetBaseId(u);
  if ((family != kRaisableA && family != kRaisableB) || UnitGetAlignment(u) != 0) return 0;
  if (StatsUnitHasHideState(u) || StatsUnitHasUdeadState(u)) return 0;
  const auto* d = static_cast<const MonsterData*>(u->uTypeData);
  if (d && (d->dwTypeFlags & kTypeNoRaise)) return 0;
  const i64 dx = UnitGetX(u) - UnitGetX(monster), dy = UnitGetY(u) - UnitGetY(monster);
  if (dx * dx + dy * dy > s->radius) return 0;
  ++s->base.nCount;
  s->base.pBest = u;
  return 0;
}

}  // namespace

// Tries in turn a melee strike, a call to others to attack its target, raising a corpse with skill
// 1, and skill 2 at the target or at a second one. If none of these ends the think, it idles or
// approaches.
void AiThinkCorpseCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (t.InReach() && t.Roll(t.Aip(3))) {
      t.Strike(kModeA1);
      return;
    }
    // Held in 64 bits so that the square cannot overflow: a radius of 50000 gives 2500000000, more
    // than an i32 holds. The callback compares with the full value, while nRange gets it capped at
    // 0x7FFFFFFF.
    const i64 r = t.Aip(4);
    const auto* d = static_cast<const MonsterData*>(t.m->uTypeData);
    const u32 flags = d ? d->dwTypeFlags : 0;
    RaisableScan s;
    s.radius = r * r;
    // A unique that is not also flagged as champion searches with the room scan and the callback
    // above; everyone else, including a monster without type data, uses the built-in corpse scan.
    if (!(flags & kTypeUnique) || (flags & kTypeChampion)) {
      s.base.nRange = static_cast<i32>(std::min<i64>(s.radius, 0x7FFFFFFF));
      AiTaticsScanUnits(t.game, t.m, &s.base, nullptr, kScanOwnCorpse);
    } else {
      AiTaticsScanRoomUnits(t.game, t.m, &s.base, &AiFindRaisableCorpseCallback);
    }
    // The broadcast does not end the think. Raising a corpse below makes its own roll against the
    // same AI value, so a monster can do both, one or neither.
    if (t.Roll(t.Aip(1))) {
      AiCommand pack{};
      pack.dwId = kCommandAttack;
      pack.adwParams[0] = t.target->eType;
      pack.adwParams[1] = t.target->dwUnitId;
      AiGeneralBroadcastCommand(t.game, t.m, &pack);
    }
    Unit* corpse = s.base.pBest;
    if (corpse && s.base.nCount > 0 && t.Skill1() >= 0 && t.Roll(t.Aip(1)) &&
        AiCanUseSkillAt(t.game, t.m, t.Skill1(), corpse, UnitGetX(corpse), UnitGetY(corpse))) {
      AiTaticsSequenceSkill(t.game, t.m, t.Skill1(), corpse, 0, 0);
      return;
    }
    if (SkillN(t, 2) >= 0 && t.Distance() < t.Aip(5) && t.Roll(t.Aip(2))) {
      UseOn(t, 2, t.target);
      return;
    }
    i32 d2 = kNone;
    Unit* second = Second(t, &d2);
    if (second && SkillN(t, 2) >= 0 && d2 < t.Aip(5) && t.Roll(t.Aip(2))) {
      UseOn(t, 2, second);
      return;
    }
    if (!t.Roll(t.Aip(3))) t.Idle(10);
    else Approach(t, 3, 0);
  });
}

// Folds a 64-step direction into four facings of 16 steps each. The mask wraps values outside the
// circle first: 70 becomes 6 and -4 becomes 60, and both answer 31.
i32 AiTurretFacing(i32 direction64) {
  const i32 d = direction64 & 63;
  if (d <= 8 || d >= 57) return 31;
  if (d <= 24) return 49;
  if (d <= 40) return 0;
  return 17;
}

// The mode belongs to the level's region, not to the turret. A negative stored value means not
// chosen yet; the first turret to ask settles it, with its own seed from level 40 on, and later
// ones read the same answer. Without a region the result is -1.
i32 AiTurretMode(KGAMEDATA* game, Unit* turret) {
  const i32 level = DungeonGetLevelId(UnitGetRoom(turret));
  MonsterRegion* region = MonsterRegionGetByIndex(MonsterRegionsOf(game), level);
  if (!region) return -1;
  if (region->nTurretMode < 0) region->nTurretMode = level < 40 ? 0 : SeedRandomBetween(&turret->tSeed, 0, 3);
  return region->nTurretMode;
}

// Phase 0 is waiting, 1 is engaged and 2 is retreating. Retreat begins below 33 life percent and
// ends at 75, so a monster between the two stays in the phase it was in and does not flicker.
void AiThinkRangedSkillUser(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& phase = t.Value(1);
    i32& farthest = t.Value(2);
    i32& cooldown = t.Value(3);
    if (cooldown > 0) --cooldown;
    i32 d = kNone;
    Unit* second = Second(t, &d);
    const Ranged28 r{t, second, d, t.Aip(5), cooldown};
    const bool shots = (r.bits & 1) && second;
    const i32 dist = t.Distance();
    if (Hit(t)) {
      if (phase == 0) phase = 1;
      // Remembers the longest distance under 30 at which a hit was noticed. The retreat below
      // backs off until it is beyond that: after a hit at 22 it keeps walking away at 22 and may
      // stop at 23. Nothing here lowers the value again.
      if (dist < 30 && dist > farthest) farthest = dist;
      if (t.InReach()) {
        if (!(r.bits & 1) || AiThinkRoll(t.m) > 30) t.Strike(kModeA1);
        else UseOn(t, Even(t) ? 4 : 1, t.target);
        return;
      }
    }
    if (phase != 2) {
      // If the walk away cannot start, the think carries on with the normal branches. They put the
      // phase back to 1 when the target is in reach or nearer than AI value 3, and the retreat is
      // tried again next think while life stays low.
      if (Life(t) < 33) {
        phase = 2;
        if (AiTaticsWalkAway(t.game, t.m, t.target, 8, 0)) return;
      }
      if (!t.InReach() && dist < t.Aip(3)) {
        phase = 1;
        if (t.Roll(t.Aip(2))) {
          if (r.CooledSkill()) return;
          if (!shots || d > 20) WalkOn(t);
          else if (AiThinkRoll(t.m) >= 75) Approach(t, 4, 0);
          else r.Final();
        } else if (dist < 21) {
          if (dist < 9 && Even(t)) AiTaticsWalkAway(t.game, t.m, t.target, 8, 0);
          else if (Even(t)) t.Idle(10);
          else Approach(t, 4, 0);
        } else {
          WalkOn(t);
        }
        return;
      }
      if (!t.InReach()) {
        if (phase == 1) WalkOn(t);
        else t.Idle(15);
        return;
      }
      phase = 1;
      if (t.Roll(t.Aip(1))) {
        if (!shots || AiThinkRoll(t.m) > 30) t.Strike(kModeA1);
        else if (d > 20) t.Roll(33) ? (void)Approach(t, 4, 0) : t.Idle(10);
        else r.Final();
      } else if (t.Roll(33)) {
        Approach(t, 4, 0);
      } else {
        t.Idle(10);
      }
      return;
    }
    if (Life(t) >= 75) {
      phase = 1;
      WalkOn(t);
      return;
    }
    if (dist < 14 || dist <= farthest) {
      AiTaticsSetMoveParams(t.m, 0, RunAdvantage(t.ctx->pMonStats), 0);
      if (AiTaticsWalkAway(t.game, t.m, t.target, 8, 1)) return;
    }
    if (dist >= t.Aip(3) || !t.Roll(t.Aip(2))) {
      t.Idle(15);
      return;
    }
    if (r.CooledSkill()) return;
    if (!shots || d < 21) Approach(t, 4, 0);
    else r.Final();
  });
}

// Works without a target, so it checks its arguments itself instead of going through WithTarget.
void AiThinkScatterSkill(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  const Think t{game, monster, ctx, ctx->pTarget};
  if (t.Skill1() >= 0 && t.Roll(t.Aip(1))) {
    const i32 spread = t.Aip(3);
    // The offset runs from -spread to spread - 1: with a spread of 5 the roll is 0 to 9 and the
    // offset -5 to 4. A spread of 0 aims at the monster's own square.
    const i32 x = UnitGetX(monster) + RollOut(t, 2 * spread) - spread;
    const i32 y = UnitGetY(monster) + RollOut(t, 2 * spread) - spread;
    AiTaticsUseSkill(game, monster, t.ctx->pMonStats->nSkillMode[0], t.Skill1(), nullptr, x, y);
    return;
  }
  t.Idle(t.Aip(2));
}

// Keeps the second target in a band: runs away when it is under 6, closes in when it is too far,
// and uses skills in between. A failed run away falls through to the later tests.
void AiThinkRangedKeeper(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32 d = kNone;
    Unit* second = Second(t, &d);
    if (!second) {
      if (Even(t)) t.Idle(t.Aip(3));
      else Approach(t, 3, 0);
      return;
    }
    if (!t.InReach() && Hit(t)) {
      StrikeAt(t, second);
      return;
    }
    if (d < 6 && t.Roll(t.Aip(4))) {
      AiTaticsSetMoveParams(t.m, 0, 100, 0);
      if (AiTaticsRunAway(t.game, t.m, second, 12, 1)) return;
    }
    if (t.Aip(8) >= 1 && d > t.Aip(8) && t.Roll(t.Aip(1))) {
      AiTaticsSetMoveParams(t.m, 0, 10, 0);
      // Only the low byte of the AI value is passed as the step count, so the value should stay
      // below 256; 300 would ask for 44.
      AiTaticsWalkToUnitSteps(t.game, t.m, second, t.Aip(8) & 0xFF);
      return;
    }
    if (d > t.Aip(5)) {
      AiTaticsSetMoveParams(t.m, 0, 100, 0);
      AiTaticsRunToUnitSteps(t.game, t.m, second, t.Aip(5) & 0xFF);
      return;
    }
    if (!t.Roll(t.Aip(2))) {
      t.Idle(t.Aip(3));
      return;
    }
    if (SkillN(t, 2) >= 0 && t.Roll(t.Aip(6))) UseOn(t, 2, second);
    else if (SkillN(t, 3) >= 0 && t.Roll(t.Aip(7))) UseOn(t, 3, second);
    else if (t.Skill1() >= 0) UseOn(t, 1, second);
    else StrikeAt(t, second);
  });
}

// A noticed hit is answered at once with a strike at the second target, without a roll. When no
// second target is nearer than 20, the monster adjusts its distance to the main target instead.
void AiThinkKeepDistance(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32 d = kNone;
    Unit* second = Second(t, &d);
    if (Hit(t) && second) {
      StrikeAt(t, second);
      return;
    }
    if (second && d < 20) {
      if (t.Roll(t.Aip(1))) StrikeAt(t, second);
      else if (t.Roll(20)) Approach(t, 3, 0);
      else t.Idle(t.Aip(2));
      return;
    }
    if (!t.Roll(t.Aip(3))) t.Idle(20);
    else AiTaticsWalkToDistance(t.game, t.m, t.target, t.Aip(4), t.Aip(5));
  });
}

void AiThinkElementalCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  A2Q5OnBossAiTick(game);  // the sanctuary boss opens its quest when it first acts
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (t.Value(1) == 0) t.Value(1) = 1;
    if (t.Distance() < 5 && t.Roll(t.Aip(6))) AiTaticsWalkAway(t.game, t.m, t.target, 6, 0);
    // True when the target resists fire at least as well as cold, ties included; with fire 75 and
    // cold 20, skills 2 and 1 come before 4 and 3. A roll above AI value 3 turns the choice
    // around, so the order stays unpredictable.
    bool fireFirst =
        StatsGetUnitStat(t.target, kStatFireResist, 0) >= StatsGetUnitStat(t.target, kStatColdResist, 0);
    if (!t.Roll(t.Aip(1))) {
      AiTaticsWander(t.game, t.m, 4);
      return;
    }
    if (SkillN(t, 5) >= 0 && t.Roll(t.Aip(2))) {
      UseOn(t, 5, t.target);
      return;
    }
    i32 d = kNone;
    Unit* second = Second(t, &d);
    if (AiThinkRoll(t.m) > t.Aip(3)) fireFirst = !fireFirst;
    // Answers false without side effects when skill 2 is missing, still cooling down or out of
    // range, so the caller can go on to the next skill. On success it stores the end of the
    // cool-down in value 2.
    auto skill2 = [&] {
      if (SkillN(t, 2) < 0 || Now(t) <= t.Value(2) || t.Distance() >= t.Aip(7)) return false;
      t.Value(2) = Now(t) + t.Aip(4);
      UseOn(t, 2, t.target);
      return true;
    };
    if (fireFirst) {
      if (skill2()) return;
      if (second && SkillN(t, 1) >= 0 && d < t.Aip(8)) {
        UseOn(t, 1, second);
        return;
      }
    }
    if (SkillN(t, 4) >= 0 && Now(t) > t.Value(3)) {
      t.Value(3) = Now(t) + t.Aip(5);
      UseOn(t, 4, t.target);
      return;
    }
    if (second && SkillN(t, 3) >= 0 && d < t.Aip(8)) {
      UseOn(t, 3, second);
      return;
    }
    // Tried here only in the other order; with fireFirst set it has already been refused in this
    // think.
    if (!fireFirst && skill2()) return;
    if (SkillN(t, 5) >= 0) UseOn(t, 5, t.target);
    else AiTaticsWander(t.game, t.m, 4);
  });
}

// Phase 0 opens with skill 1 on the first target, phase 1 waits, and phase 2 strikes at second
// targets. Skill 2 on itself leads from 1 to 2, and skill 1 leads back to 1 when the target gets
// away. It must run without a target too, hence its own checks.
void AiThinkTwoPhaseCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  const Think t{game, monster, ctx, ctx->pTarget};
  i32& ready = t.Value(2);
  i32& phase = t.Value(3);
  if (t.target && t.Skill1() >= 0 && phase == 0) {
    t.UseSkill1();
    AiTaticsThinkAfter(game, monster, 8);
    // The wait is AI value 3 times 25 in the units of Now, so a value of 4 sets ready 100 later.
    ready = Now(t) + 25 * t.Aip(3);
    phase = 1;
    return;
  }
  if (t.target && t.Skill1() >= 0 && phase == 2 && Now(t) > ready &&
      (t.Distance() > t.Aip(6) || (!t.InReach() && t.Roll(t.Aip(2))))) {
    t.UseSkill1();
    AiTaticsThinkAfter(game, monster, 20);
    ready = Now(t) + 25 * t.Aip(3);
    phase = 1;
    return;
  }
  if (SkillN(t, 2) >= 0 && phase == 1 && Now(t) > ready && t.target && (t.InReach() || t.Distance() < t.Aip(6))) {
    UseOn(t, 2, monster);
    ready = Now(t) + 25 * t.Aip(4);
    phase = 2;
    return;
  }
  // While waiting it only books its next think. Without skill 2, or without a target near enough,
  // the monster stays in this phase.
  if (phase == 1) {
    AiTaticsThinkAfter(game, monster, t.Aip(5));
    return;
  }
  i32 d = kNone;
  Unit* second = Second(t, &d);
  if (!second || !t.Roll(t.Aip(1))) t.Idle(t.Aip(5));
  else StrikeAt(t, second);
}

void AiThinkAlignedTurret(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& pause = t.Value(1);
    // The pause set after a shot is spent once: the next think idles that long and clears it, and
    // the one after may shoot again.
    if (pause > 0) {
      t.Idle(pause);
      pause = 0;
      return;
    }
    const i32 mx = UnitGetX(t.m), my = UnitGetY(t.m), tx = UnitGetX(t.target), ty = UnitGetY(t.target);
    const i32 dx = std::abs(tx - mx), dy = std::abs(ty - my);
    if (auto* path = static_cast<UnitPath*>(t.m->hPath)) {
      PathSetTargetUnit(path, t.target);
      // Aims at a point level with the turret on the shorter axis, so the direction is purely
      // along x or y before it is folded into a facing. Turning comes before the range tests, so
      // the turret follows targets it cannot yet shoot.
      const i32 dir = dx >= dy ? UnitGetDirectionToPoint(t.m, tx, my) : UnitGetDirectionToPoint(t.m, mx, ty);
      PathSetDirection(path, AiTurretFacing(dir));
    }
    // One small offset is enough to be lined up: dx 20 with dy 3 passes, dx 8 with dy 7 does not.
    if (dx >= 6 && dy >= 6) {
      t.Idle(t.Aip(4));
      return;
    }
    if (t.Skill1() >= 0 && t.Distance() < t.Aip(1) && t.Roll(t.Aip(2))) {
      t.UseSkill1();
      pause = t.Aip(3);
      return;
    }
    t.Idle(t.Aip(4));
  });
}

namespace {

// Shoots only when the target is between AI values 1 and 2 away, both included, and at most 2
// squares off the turret's column or row. The cool-down starts before the mode is read. Mode 1
// uses skill 1; any other mode, also -1 for no region, makes a plain strike.
void BandTurret(const Think& t, bool column) {
  const i32 dist = t.Distance();
  if (dist < t.Aip(1) || dist > t.Aip(2)) {
    t.Idle(40);
    return;
  }
  i32 mx = 0, my = 0, tx = 0, ty = 0;
  UnitGetCoords(t.m, &mx, &my);
  UnitGetCoords(t.target, &tx, &ty);
  const bool inBand = column ? std::abs(mx - tx) < 3 : std::abs(my - ty) < 3;
  if (!inBand || Now(t) <= t.Value(1)) {
    t.Idle(30);
    return;
  }
  t.Value(1) = Now(t) + t.Aip(3);
  const i32 mode = AiTurretMode(t.game, t.m);
  if (mode != 1) {
    t.Strike(kModeA1);
  } else if (t.Skill1() >= 0) {
    t.Value(3) = Now(t) + t.Aip(4);
    t.UseSkill1();
  } else {
    t.Idle(30);
  }
}

}  // namespace

void AiThinkColumnTurret(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) { BandTurret(t, true); });
}

void AiThinkRowTurret(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) { BandTurret(t, false); });
}

void AiThinkRangedKiter(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32 d = kNone;
    Unit* second = Second(t, &d);
    auto walkSteps = [&](Unit* to) {
      AiTaticsSetMoveParams(t.m, 0, 10, 0);
      AiTaticsWalkToUnitSteps(t.game, t.m, to, t.Aip(2) & 0xFF);
    };
    if (second) {
      if (d > t.Aip(2) && t.Roll(t.Aip(3))) {
        walkSteps(second);
        return;
      }
      if (d <= t.Aip(4) && t.Roll(t.Aip(5))) {
        AiTaticsSetMoveParams(t.m, 0, 25, 0);
        if (!AiTaticsWalkAway(t.game, t.m, second, 5, 1)) t.Strike(kModeA1);
        return;
      }
      if (d < t.Aip(6) && t.Roll(t.Aip(1))) {
        StrikeAt(t, second);
        return;
      }
    }
    // Without a second target d is kNone, so the distance test passes and the roll alone decides
    // whether to walk to the main target.
    if (d > t.Aip(2) && t.Roll(t.Aip(3))) {
      walkSteps(t.target);
      return;
    }
    if (t.Roll(t.Aip(7))) Approach(t, 4, 0);
    else t.Idle(t.Aip(8));
  });
}

// States: 0 hovers, 1 steps back, 2 casts, 3 fights close up, 4 returns from afar. Reach and
// distances over 20 override the stored state. 1, 3 and 4 fall back to 0 within the same think,
// while 2 lasts until its countdown ends.
void AiThinkMultiSkillCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& countdown = t.Value(1);
    i32& casts = t.Value(2);
    // A local copy, so the changes below take effect only through the write at the end; a return
    // added in between would lose them.
    i32 state = t.Value(3);
    // Grows from 0 at full life to 20 near death; 40 percent gives 12. It raises the odds of
    // starting to cast and lowers those of a plain strike and of pausing to move between casts.
    const i32 fear = std::max(0, (100 - Life(t)) / 5);
    const i32 dist = t.Distance();
    auto startCasting = [&] {
      state = 2;
      // Gives 3, 4 or 5 thinks of casting.
      countdown = static_cast<i32>(AiThinkRoll(t.m) % 3) + 3;
    };
    if (t.InReach()) {
      if (AiThinkRoll(t.m) > t.Aip(1)) state = 3;
      else startCasting();
    } else if (dist > 20) {
      state = 4;
    } else if (state < 1 || state > 4) {
      if (state == 0) {
        if (Life(t) < 21 && dist < 5 && t.Roll(40)) state = 1;
        else if (t.Roll(50 + fear)) startCasting();
      }
      if (state < 1 || state > 4) state = 0;
    }
    bool cast = false;
    switch (state) {
      case 0:
        if (AiThinkRoll(t.m) >= 65) {
          t.Idle(10);
        } else if (AiThinkRoll(t.m) >= 65 && dist <= 5) {
          AiTaticsSetMoveParams(t.m, 0, 0, 4);
          WalkOn(t);
        } else {
          Approach(t, 4, 0);
        }
        break;
      case 1:
        AiTaticsSetMoveParams(t.m, 0, 50, 0);
        state = 0;
        if (!AiTaticsWalkAway(t.game, t.m, t.target, 8, 1)) {
          if (t.InReach()) UseOn(t, 3, t.target);
          else cast = true;
        }
        break;
      case 2: cast = true; break;
      case 3:
        state = 0;
        if (t.Roll(fear + 80)) {
          if (t.Roll(80 - fear)) t.Strike(kModeA1);
          else UseOn(t, 3, t.target);
        } else {
          AiTaticsSetMoveParams(t.m, 0, 50, 0);
          if (!Approach(t, 3, 1)) AiTaticsWander(t.game, t.m, 12);
        }
        break;
      case 4:
        AiTaticsSetMoveParams(t.m, 0, 50, 0);
        state = 0;
        if (!AiTaticsWanderNearUnit(t.game, t.m, t.target, 6)) {
          EventRemoveUnitEventsOfType(t.game, t.m, kEventThink, 0);
          if (!AiTaticsWalkToDistance(t.game, t.m, t.target, 12, 6)) AiTaticsWander(t.game, t.m, 12);
        }
        break;
      default: break;
    }
    if (cast) {
      if (--countdown <= 0) state = 0;
      // Zero means move first: this think approaches or wanders, and later ones cast. After a
      // cast, a roll of 50 less fear can reset it to zero and bring on another move.
      if (casts == 0) {
        casts = 2;
        if (!Approach(t, 3, 1)) AiTaticsWander(t.game, t.m, 12);
      } else {
        ++casts;
        Unit* at = AiCasterPickTarget(t);
        i32 n = 0;
        while (n < 8 && SkillN(t, n + 1) >= 0) ++n;
        if (n == 0) {
          AiTaticsWander(t.game, t.m, 6);
        } else {
          // With six skills a slice is 16. A roll under 16 picks skill 5 on higher difficulties
          // when the target is nearer than 15, under 32 picks 4, under 48 picks 2, and the rest
          // keep 1. Standing next to the chosen unit there forces 6.
          const i32 slice = 100 / n;
          const i32 r = AiThinkRoll(t.m);
          const bool hard = t.game->bDifficulty >= 1;
          i32 pick = 1;
          if (hard && (UnitsAreInMeleeRange(t.m, at, 4) || dist > 30)) pick = 6;
          else if (hard && dist < 15 && r < slice) pick = 5;
          else if (r < 2 * slice) pick = 4;
          else if (r < 3 * slice) pick = 2;
          UseOn(t, pick, at);
          if (t.Roll(50 - fear)) casts = 0;
        }
      }
    }
    t.Value(3) = state;
  });
}
