/*
 * Picks one action per think for melee monsters that also own skills. A think runs down an ordered
 * list of tests, and the first branch that passes issues a skill, strike, move or idle, so the
 * order of the tests is the monster's priority. Chances, ranges and delays come from t.Aip, while
 * t.Value and t.Value1 return references that carry phases, cooldown frames and counters from one
 * think to the next, with a meaning private to each think. StateSkill and SkillThenMelee each
 * serve two thinks, and AiCanUseSkillAt and AiCanSpawnAt are the gates asked before a skill or a
 * placement.
 */
#include "VqGame/Ai/AiThinkSkills.h"

#include <algorithm>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiThinkKit.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"

using namespace aithink;

namespace {

constexpr i32 kStateSkillA = 90, kStateSkillB = 91;
constexpr u32 kCommandCastOnce = 14;
constexpr i32 kSkillNeverAi = 167, kSkillNeedsTarget = 164;
constexpr u16 kSpawnMask = 0x3C01;
constexpr i32 kChargeComponent = 10;

// "Use SkillN with a roll": only for a skill the class has.
bool UseNWith(const Think& t, i32 n, i32 chance) {
  // A missing skill fails before the roll is made. The false return lets callers chain skills with
  // ||, so a later skill rolls only when the earlier ones were not used.
  if (SkillN(t, n) < 0 || !t.Roll(chance)) return false;
  UseOn(t, n, t.target);
  return true;
}
// Aip(6) is both switch and selector: callers treat 0 as "no state", 2 picks state 91 and anything
// else picks 90.
i32 StateOf(const Think& t) { return t.Aip(6) == 2 ? kStateSkillB : kStateSkillA; }
// Rows 16 and 142 share all but the in-reach choice and the ranged A1.
void StateSkill(const Think& t, bool cooldown) {
  // Takes off the state that the skill branch below put on, so it lasts from the cast until the
  // next think. It has to run before the branches, since each of them returns.
  if (t.Value1() && t.Aip(6) != 0) UnitSetState(t.m, StateOf(t), 0);
  if (t.InReach()) {
    // With the cooldown variant the close strike is A2 only, because A1 is its ranged strike
    // below. The other variant strikes A1 when the Aip(4) roll passes and A2 when it fails.
    if (!t.Roll(t.Aip(3))) t.Idle(t.Aip(5));
    else if (cooldown) t.Strike(kModeA2);
    else t.Strike(!t.Roll(t.Aip(4)) ? kModeA2 : kModeA1);
    return;
  }
  // Value(2) is the last frame on which the ranged A1 is still barred. A strike at frame 1000 with
  // Aip(8) = 50 stores 1050: a think at 1050 idles, one at 1051 may strike. A barred strike ends
  // the think in an idle and does not fall through to the skill.
  if (cooldown && t.Distance() < t.Aip(7) && t.Roll(t.Aip(4))) {
    if (t.Value(2) >= Now(t)) {
      t.Idle(t.Aip(5));
    } else {
      t.Strike(kModeA1);
      t.Value(2) = Now(t) + t.Aip(8);
    }
    return;
  }
  if (t.Skill1() >= 0 && t.Distance() < t.Aip(2) && t.Roll(t.Aip(1)) &&
      AiCanUseSkillAt(t.game, t.m, t.Skill1(), t.target, UnitGetX(t.target), UnitGetY(t.target))) {
    t.UseSkill1();
    if (t.Aip(6) != 0) UnitSetState(t.m, StateOf(t), 1);
    t.Value1() = 1;
    return;
  }
  if (!t.Roll(50)) t.Idle(t.Aip(5));
  else t.Walk();
}

}  // namespace

// Decides by the row's base id, so classes sharing a base share one placement rule. Families
// without a case, and class numbers without a row (taken as -1), only need a room at the point; no
// collision is tested for them. Returns 0 without a room, which serves here only to reach the act.
BOOL AiCanSpawnAt(KGAMEDATA*, GameRoom* room, i32 classId, i32 x, i32 y) {
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(classId);
  if (!room) return 0;
  i32 px = x, py = y, size = 1;
  u16 mask = kSpawnMask;
  switch (row ? row->wBaseId : -1) {
    // The tested square is shifted from the point asked about: for (100, 50), base 334 tests size
    // 2 at (98, 48), base 528 tests (102, 54) and base 206 tests (100, 53).
    case 334: px = x - 2, py = y - 2, size = 2, mask = 0x1C0; break;
    case 528: px = x + 2, py = y + 4; break;
    case 298: break;
    case 206: py = y + 3; break;
    case 228: py = y + 2; break;
    default: return DungeonFindRoomInAct(room->ptOwnerAct, x, y) ? 1 : 0;
  }
  // The shifted square can lie across a room border, so its room is looked up afresh and not taken
  // from the caller.
  GameRoom* at = DungeonFindRoomInAct(room->ptOwnerAct, px, py);
  return at && CollisionTestBySize(at, px, py, size, mask) == 0 ? 1 : 0;
}

// The point parameters are unnamed and do not affect the answer. A null unit, an unknown skill or
// skill 167 gives 0.
BOOL AiCanUseSkillAt(KGAMEDATA*, Unit* unit, i32 skill, Unit* target, i32, i32) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skill);
  if (!unit || !row || skill == kSkillNeverAi) return 0;
  // Skills with this bit need a target that carries flag 0x2 and stands on a square clear of the
  // mask. A caller that passes a null target is refused here for such a skill.
  if (row->abFlags[0] & 1) {
    if (!target || !(target->dwFlags & 0x2)) return 0;
    return CollisionTestBySize(UnitGetRoom(target), UnitGetX(target), UnitGetY(target), 1, kSpawnMask) == 0 ? 1 : 0;
  }
  if (skill == kSkillNeedsTarget) return target ? 1 : 0;
  // The landing tests of the leaping, mirroring and spawning skills come
  // with those skills' AI; until then they are allowed.
  return 1;
}

// Phase 3 means skill 2 was used and skill 1 must follow; phase 2 means it has closed in and skill
// 3 is due; other values are the free state. The phase 3 block returns on both paths, so nothing
// else is tried until skill 1 is out.
void AiThinkSkillPhases(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& phase = t.Value(1);
    i32& ready = t.Value(2);
    i32& uses3 = t.Value(3);
    i32 d = 0x7FFFFFFF;
    u8 in = 0;
    Unit* second = AiTaticsFindTargetInRange(t.game, t.m, &d, &in);
    // Without a second target the distance goes back to its maximum, so that the nearness test for
    // skill 2 cannot pass on a leftover value.
    if (!second) d = 0x7FFFFFFF;
    if (phase == 3) {
      if (Now(t) > ready && t.Skill1() >= 0) {
        t.UseSkill1();
        AiTaticsThinkWithin(t.game, t.m, 25);
        ready = Now(t) + t.Aip(5);
        phase = 1;
      } else {
        AiTaticsThinkWithin(t.game, t.m, 20);
      }
      return;
    }
    // Last resort below 25 percent life. With Aip(5) = 40 at frame 200, ready becomes 240: thinks
    // up to frame 240 just wait, and the first one after it uses skill 1.
    if (AiTaticsGetLifePercent(t.m) < 25 && SkillN(t, 2) >= 0 && d < 7 && Now(t) > ready && t.Roll(20)) {
      UseOn(t, 2, t.target);
      AiTaticsThinkWithin(t.game, t.m, 30);
      ready = Now(t) + t.Aip(5);
      phase = 3;
      return;
    }
    if (t.InReach() && t.Roll(t.Aip(4))) {
      t.Strike(kModeA1);
      return;
    }
    if (second && d < 15 && t.Roll(t.Aip(2))) {
      AiTaticsModeOnUnit(t.game, t.m, kModeA2, second);
      return;
    }
    if (t.Roll(20)) {
      AiTaticsApproach(t.game, t.m, t.target, 6, 0);
      return;
    }
    // Skill 3 takes two passes: the first moves closer and sets phase 2, a later one uses the
    // skill. Only the use is counted, so Aip(3) = 2 allows two uses however many approaches were
    // made.
    if (uses3 < t.Aip(3) && t.Roll(t.Aip(1))) {
      if (phase == 2 && SkillN(t, 3) >= 0) {
        uses3 += 1;
        phase = 1;
        UseOn(t, 3, t.target);
        AiTaticsThinkWithin(t.game, t.m, 20);
      } else {
        AiTaticsApproach(t.game, t.m, t.target, 6, 0);
        phase = 2;
      }
      return;
    }
    AiTaticsThinkWithin(t.game, t.m, 12);
  });
}

// Works over two thinks: while parameter 3 of the command is 1 it casts and clears that flag, and
// the next think finds it cleared and assigns the AI anew from nState.
void AiHandOverCastOnce(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  AiCommand* c = AiGeneralFindOrAddCommand(game, monster, kCommandCastOnce, 0);
  // A missing class record is folded into 0xFFFF, so the cast branch, which reads pMonStats again,
  // is entered only when the record exists.
  const u16 skill = ctx->pMonStats ? ctx->pMonStats->wSkill[0] : 0xFFFF;
  if (c && c->adwParams[3] == 1 && skill != 0xFFFF) {
    i32 x = UnitGetX(monster), y = UnitGetY(monster);
    if (const auto* path = static_cast<const UnitPath*>(monster->hPath)) x = PathGetTargetX(path), y = PathGetTargetY(path);
    AiTaticsUseSkill(game, monster, ctx->pMonStats->nSkillMode[0], skill, nullptr, x, y);
    AiTaticsThinkWithin(game, monster, 30);
    c->adwParams[3] = 0;
    return;
  }
  // The assignment may overwrite the control's values; value 2 is saved and put back so that it
  // survives the change.
  const i32 kept = ctx->pControl->anValues[2];
  MonsterAIAssign(game, monster, ctx->pControl, ctx->pControl->nState);
  ctx->pControl->anValues[2] = kept;
  AiTaticsThinkWithin(game, monster, 1);
}

void AiThinkMeleeStateSkill(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) { StateSkill(t, false); });
}

void AiThinkMeleeStateSkillCooldown(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) { StateSkill(t, true); });
}

void AiThinkMeleeCloseSkill(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    // Tested before reach, so a target closer than 5 can draw the skill even when a plain strike
    // would do.
    if (t.Skill1() >= 0 && t.Distance() < 5 && t.Roll(t.Aip(1)) &&
        AiCanUseSkillAt(t.game, t.m, t.Skill1(), t.target, UnitGetX(t.target), UnitGetY(t.target))) {
      t.UseSkill1();
      return;
    }
    if (t.InReach()) {
      if (t.Roll(t.Aip(2))) t.Strike(kModeA2);
      else t.Idle(10);
      return;
    }
    if (t.Distance() > 10) {
      AiTaticsSetMoveParams(t.m, 0, 75, 0);
      AiTaticsWanderNearUnit(t.game, t.m, t.target, 5);
    } else if (t.Roll(t.Aip(3))) {
      t.Walk();
    } else if (t.Roll(t.Aip(4))) {
      AiTaticsApproach(t.game, t.m, t.target, 4, 0);
    } else {
      t.Idle(10);
    }
  });
}

void AiThinkMeleeSkillWalker(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (t.InReach()) {
      if (!UseNWith(t, 1, t.Aip(1))) t.Strike(kModeA1);
      return;
    }
    if (t.Roll(t.Aip(2))) {
      t.Idle(5);
      return;
    }
    // The Aip(3) roll opens the skill branch. Skill 1 then has its own chance, but skill 2 follows
    // without one, so a class with skill 2 always acts here and does not walk.
    if (t.Roll(t.Aip(3))) {
      if (UseNWith(t, 1, t.Aip(4))) return;
      if (SkillN(t, 2) >= 0) {
        UseOn(t, 2, t.target);
        return;
      }
    }
    AiTaticsSetMoveParams(t.m, 1, 0, 0);
    t.Walk();
  });
}

void AiThinkRunningSkillUser(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    const i32 steps = t.ctx->pMonStats2 ? t.ctx->pMonStats2->nMeleeRng : 0;
    auto run = [&] {
      AiTaticsSetMoveParams(t.m, 13, 100, 0);
      AiTaticsRunToUnitSteps(t.game, t.m, t.target, steps);
      t.Value1() = 1;
    };
    if (t.Distance() > t.Aip(5)) {
      run();
      return;
    }
    if (!t.InReach()) {
      if (!t.Roll(t.Aip(1))) t.Idle(t.Aip(3));
      else if (!t.Roll(t.Aip(4))) AiTaticsWalkToUnitSteps(t.game, t.m, t.target, 3);
      else run();
      return;
    }
    // Value1 is set by a run. Arriving from one, the monster attacks without the Aip(2) roll; the
    // flag is then spent, and the next think in reach has to roll.
    if (t.Value1() == 0 && !t.Roll(t.Aip(2))) {
      t.Idle(t.Aip(3));
      return;
    }
    t.Value1() = 0;
    if (UseNWith(t, 1, t.Aip(6)) || UseNWith(t, 2, t.Aip(7)) || UseNWith(t, 3, t.Aip(8))) return;
    t.Strike(kModeA1);
  });
}

void AiThinkMeleeTwoSkills(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (!t.InReach()) {
      // Leaving reach clears the flag, so the first think back in reach attacks at once and only
      // later ones depend on the Aip(1) roll.
      t.Value1() = 0;
      if (!t.Roll(t.Aip(3))) t.Idle(t.Aip(4));
      else t.Walk();
      return;
    }
    if (t.Value1() && !t.Roll(t.Aip(1))) {
      t.Idle(t.Aip(2));
      return;
    }
    t.Value1() = 1;
    if (UseNWith(t, 1, t.Aip(5)) || UseNWith(t, 2, t.Aip(6))) return;
    t.Strike(kModeA1);
  });
}

void AiThinkAuraMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    const i32 aura = SkillN(t, 4);
    // Added only while the unit has no right skill, which keeps later thinks from adding it again.
    // The max passes at least 1 even when Aip(1) is 0.
    if (aura >= 0 && !UnitGetRightSkill(t.m)) {
      SkillsAddSkillToUnit(t.m, aura, std::max(t.Aip(1), 1), 0);
      SkillsSetActiveSkill(t.m, 0, aura, 0xFFFFFFFF);
    }
    if (!t.InReach()) {
      if (UseNWith(t, 1, t.Aip(5))) return;
      AiTaticsSetMoveParams(t.m, 13, 0, 0);
      t.Walk();
      return;
    }
    if (UseNWith(t, 3, t.Aip(2)) || UseNWith(t, 2, t.Aip(3))) return;
    t.Strike(!t.Roll(t.Aip(4)) ? kModeA1 : kModeA2);
  });
}

void AiThinkBuffAndCharge(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& cool = t.Value1();
    const SkillsRecord* buff = SkillN(t, 2) >= 0 ? DataTablesGetSkillsRecord(SkillN(t, 2)) : nullptr;
    // A negative aura state means there is nothing to test for, so such a skill is not used as a
    // buff. The state test stops it from being recast while still on.
    if (buff && buff->nAurastate >= 0 && !UnitHasState(t.m, buff->nAurastate) &&
        AiTaticsGetLifePercent(t.m) < t.Aip(1) && t.Roll(t.Aip(2))) {
      UseOn(t, 2, nullptr);
      return;
    }
    if (t.InReach()) {
      if (!t.Roll(t.Aip(3))) t.Idle(t.Aip(4));
      else t.Strike(kModeA1);
      return;
    }
    // A near target starts the countdown, which bars the charge at short range. With Aip(6) = 3
    // that think leaves 2, two far thinks bring it to 0, and the third far one may charge. Thinks
    // in reach return earlier and do not count down.
    if (t.Distance() < t.Aip(5) && cool < 1) cool = t.Aip(6);
    const u8* comp = MonsterGetComponents(t.m);
    if (t.Skill1() >= 0 && cool == 0 && comp && comp[kChargeComponent] < 4) {
      t.UseSkill1();
      cool = t.Aip(6);
      return;
    }
    if (cool > 0) cool -= 1;
    if (t.Roll(t.Aip(7))) {
      AiTaticsSetMoveParams(t.m, 2, 0, (AiThinkRoll(t.m) & 1) ? 7 : 6);
      t.Walk();
    } else if (t.Distance() >= t.Aip(8)) {
      t.Idle(15);
    } else {
      AiTaticsApproach(t.game, t.m, t.target, 3, 0);
    }
  });
}

namespace {

// Rows 55 and 144 past their own first steps: one skill use, a pause, then
// melee thinks before the skill may come again.
void SkillThenMelee(const Think& t) {
  // The skill sets both counters: pause is spent whole in the next think's idle, and melee is
  // lowered only by strikes in reach, not by walking. With Aip(6) = 3 three strikes follow a skill
  // before the rolls at close range can choose it again.
  i32& pause = t.Value(2);
  i32& melee = t.Value(3);
  if (pause != 0) {
    t.Idle(pause);
    pause = 0;
    return;
  }
  auto skill = [&] {
    AiTaticsUseSkill(t.game, t.m, t.ctx->pMonStats->nSkillMode[0], t.Skill1(), t.target, UnitGetX(t.target),
                     UnitGetY(t.target));
    pause = t.Aip(5);
    melee = t.Aip(6);
  };
  if (!t.InReach()) {
    if (t.Skill1() >= 0 && t.Distance() < 10) {
      if (melee > 0) t.Walk();
      else if (t.Roll(t.Aip(3))) skill();
      else t.Walk();
      return;
    }
    if (melee < 1 && !t.Roll(t.Aip(2))) {
      if (t.Distance() < 11) t.Idle(t.AiDel());
      else AiTaticsWalkToDistance(t.game, t.m, t.target, 6, 9);
      return;
    }
    t.Walk();
    return;
  }
  if (melee < 1 && !t.Roll(t.Aip(1))) {
    melee = 0;
    if (t.Skill1() >= 0 && t.Roll(t.Aip(4))) skill();
    else t.Idle(t.AiDel());
    return;
  }
  if (melee > 0) melee -= 1;
  t.Strike(kModeA1);
}

constexpr i32 kBuffMeleeRange = 6;

}  // namespace

void AiThinkSkillThenMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& started = t.Value(1);
    // stand-in (quest scripts): a class's first-think quest hook does nothing yet.
    if (started == 0) started = 1;
    SkillThenMelee(t);
  });
}

void AiThinkBuffSkillThenMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    const SkillsRecord* buff = SkillN(t, 2) >= 0 ? DataTablesGetSkillsRecord(SkillN(t, 2)) : nullptr;
    // The buff comes before everything else, so the close strike and the shared routine are
    // reached only once its state is on or there is no buff to keep.
    if (buff && buff->nAurastate >= 0 && !UnitHasState(t.m, buff->nAurastate)) {
      UseOn(t, 2, nullptr);
      return;
    }
    // The close strike does not ask whether the class has the skill.
    if (UnitsAreInMeleeRange(t.m, t.target, kBuffMeleeRange)) {
      // nSkillMode counts from 0 while SkillN counts from 1, so skill 3 goes with mode entry 2.
      AiTaticsUseSkill(t.game, t.m, t.ctx->pMonStats->nSkillMode[2], SkillN(t, 3), nullptr, UnitGetX(t.target),
                       UnitGetY(t.target));
      return;
    }
    SkillThenMelee(t);
  });
}
