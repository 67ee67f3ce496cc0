// Curses laid on single units: the victim tests, the resistance of strong
// victims, the timed state with its stats and hooks, and the curses that an
// item's property or a monster's modifier lays.
#include <algorithm>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnitEvent.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// SkillsCanCurseUnit compares the masked flags with the whole mask, so all three bits must be set;
// a unit with two of them is refused.
constexpr u32 kUnitFlagsCursable = 0x2 | 0x4 | 0x8;
constexpr u32 kTypeFlagUncursable = 0x20;
constexpr i32 kModeWalk = 2;
constexpr i32 kHookKindState = 1;
constexpr i32 kItemCurseSkill = 71;
constexpr i32 kModifierCurseSkill = 66;
constexpr i32 kModifierCurseMostFrames = 40;

// The AI override row of the states that take a victim's AI; -1 for others.
i32 OverrideRowOf(i32 state) {
  // An AI curse whose state has no case here gets -1 and is refused by SkillsCurseUnit.
  switch (state) {
    case 23: return 10;
    case 56: return 11;
    case 27: return 12;
    default: return -1;
  }
}

// Returns 0 without a game or a row, which the caller takes as leave to keep the duration
// undivided; a 0 in the table ends the same way.
i32 AiCurseDivisor(KGAMEDATA* game) {
  const DifficultyLevelsRecord* row = game ? DataTablesGetDifficultyLevelsRecord(game->bDifficulty) : nullptr;
  return row ? row->nAiCurseDivisor : 0;
}

}  // namespace

// Leaves nDuration and bAiCurse cleared, so a caller must set them after this call, not before.
// Stat values are computed here once from the caster; the victim's resistance is applied later,
// per unit, in SkillsCurseUnit.
void SkillsFillCurseContext(CurseContext* context, KGAMEDATA* game, Unit* caster, i32 skillId, i32 level) {
  *context = {};
  context->pGame = game;
  context->pCaster = caster;
  context->nSkill = skillId;
  context->nLevel = level;
  // Zero counts as a real stat or event id in the tests below, so unused slots need -1.
  for (i32& stat : context->anStats) stat = -1;
  context->nState = -1;
  for (i32& event : context->anEvents) event = -1;
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!row) return;
  const i16 stats[] = {row->nAurastat1, row->nAurastat2, row->nAurastat3,
                       row->nAurastat4, row->nAurastat5, row->nAurastat6};
  const i32 calcs[] = {row->nAurastatcalc1, row->nAurastatcalc2, row->nAurastatcalc3,
                       row->nAurastatcalc4, row->nAurastatcalc5, row->nAurastatcalc6};
  for (i32 i = 0; i < CURSE_STATS; ++i) {
    const ItemStatCostRecord* cost = stats[i] >= 0 ? DataTablesGetItemStatCostRecord(stats[i]) : nullptr;
    if (!cost) break;  // the list ends at the first stat that is none
    context->anStats[i] = stats[i];
    context->anValues[i] = caster ? SkillsEvalCalc(caster, calcs[i], skillId, level) : 0;
    if (cost->dwFlags & STAT_FLAG_UPDATE_ANIM_RATE) context->bRefreshAnim = 1;
  }
  context->nState = row->nAuratargetstate;
  const i16 events[] = {row->nAuraevent1, row->nAuraevent2, row->nAuraevent3};
  const i16 funcs[] = {row->nAuraeventfunc1, row->nAuraeventfunc2, row->nAuraeventfunc3};
  for (i32 i = 0; i < CURSE_EVENTS; ++i) {
    context->anEvents[i] = events[i];
    context->anEventFuncs[i] = funcs[i];
  }
}

// Cuts a listed stat's penalty to a fifth when the victim's base value is at least 100: -60
// becomes -12. Integer division turns -4 into 0, which SkillsCurseUnit reads as no effect.
// Players, special monsters and values above zero keep the full amount.
i32 SkillsAdjustCurseResist(Unit* victim, i32 stat, i32 value) {
  switch (stat) {
    case 36: case 37: case 39: case 41: case 43: case 45: break;
    default: return value;
  }
  if (!victim || value >= 1 || victim->eType == UNIT_PLAYER) return value;
  if (victim->eType == UNIT_MONSTER && MonsterIsSpecial(victim)) return value;
  return StatsGetUnitBaseStat(victim, stat, 0) >= 100 ? value / 5 : value;
}

BOOL SkillsCanCurseUnit(KGAMEDATA* game, Unit* caster, Unit* victim) {
  if (!victim || (victim->eType != UNIT_PLAYER && victim->eType != UNIT_MONSTER)) return 0;
  if (victim->eType == UNIT_MONSTER &&
      (!DataTablesMonsterHasMode(static_cast<i32>(victim->dwClassId), kModeWalk) ||
       MonsterTestTypeFlag(victim, kTypeFlagUncursable)))
    return 0;
  if ((victim->dwFlags & kUnitFlagsCursable) != kUnitFlagsCursable || SUnitIsDead(victim)) return 0;
  return caster && SUnitsAreHostile(game, caster, victim) ? 1 : 0;
}

// Installed by SkillsCurseUnit as the end callback of AI curses. It undoes what was laid there:
// the hooks under the same key and state go first, then a monster gets row 0 in place of the
// override row, then the state itself ends.
void SkillsEndAiCurse(Unit* unit, i32 state, StatList* list) {
  if (!unit) return;
  KGAMEDATA* game = unit->pGame;
  SUnitEventRemoveHooks(game, unit, kHookKindState, state);
  if (unit->eType == UNIT_MONSTER) MonsterAIAssignOwn(game, unit, 0);
  SkillsEndStateDefault(unit, state, list);
}

// The context is only read, so one can serve several victims. The tests come before the state is
// set, so a refused unit gets none; the result is 1 once the state is laid.
i32 SkillsCurseUnit(Unit* unit, void* argument) {
  auto* c = static_cast<CurseContext*>(argument);
  if (!unit || !c || !c->pGame) return 0;
  KGAMEDATA* game = c->pGame;
  const i32 overrideRow = c->bAiCurse ? OverrideRowOf(c->nState) : -1;
  if (c->bAiCurse && (unit->eType != UNIT_MONSTER || UnitGetAlignment(unit) == 1 || overrideRow < 0 ||
                      !SkillsCanOverrideMonsterAi(unit, overrideRow)))
    return 0;
  i32 first = c->anValues[0];
  if (c->anStats[0] >= 0) {
    first = SkillsAdjustCurseResist(unit, c->anStats[0], first);
    // A first stat reduced to zero cancels the whole curse, while a curse with no first stat at
    // all goes on.
    if (first == 0) return 0;
  }
  if (!SkillsCanCurseUnit(game, c->pCaster, unit)) return 0;
  TimedStateParams params{c->pCaster,     unit,  c->nSkill, c->nLevel, c->nDuration, c->anStats[0],
                          first,          c->nState, c->bAiCurse ? SkillsEndAiCurse : nullptr};
  StatList* list = SkillsSetUnitStateStats(&params);
  if (!list) return 0;
  // The AI changes hands after the state is known to exist, because the state's end callback is
  // what gives it back.
  if (c->bAiCurse) MonsterAIAssignOwn(game, unit, overrideRow);
  // Slot 0 already went in through the params, so the loop starts at 1 and adds the rest to the
  // same list.
  for (i32 i = 1; i < CURSE_STATS && c->anStats[i] >= 0; ++i) {
    const i32 value = SkillsAdjustCurseResist(unit, c->anStats[i], c->anValues[i]);
    if (value) StatsListSetStatValue(list, c->anStats[i], value, 0);
  }
  if (c->bRefreshAnim) UnitSetAnimData(unit, __FILE__, __LINE__);
  if (c->anEvents[0] >= 0 && c->anEventFuncs[0] >= 1) {
    // Cursing a unit again would otherwise leave the earlier hooks of this state beside the new
    // ones.
    SUnitEventRemoveHooks(game, unit, kHookKindState, c->nState);
    for (i32 i = 0; i < CURSE_EVENTS; ++i)
      if (c->anEvents[i] >= 0 && c->anEventFuncs[i] >= 1)
        SkillsRegisterEventHook(game, unit, c->anEvents[i], c->nSkill, c->nLevel, c->anEventFuncs[i], kHookKindState,
                                c->nState);
  }
  return 1;
}

i32 SkillsCurseUnitFromItem(KGAMEDATA* game, Unit* caster, Unit* target, i32, i32 level) {
  if (!game || !target || !sgptDataTables || sgptDataTables->nNumSkills <= kItemCurseSkill) return 0;
  const SkillsRecord* row = DataTablesGetSkillsRecord(kItemCurseSkill);
  if (!row) return 0;
  CurseContext context;
  SkillsFillCurseContext(&context, game, caster, kItemCurseSkill, level);
  context.bAiCurse = 1;
  context.nDuration = SkillsEvalCalc(caster ? caster : target, row->nAuralencalc, kItemCurseSkill, level);
  // A duration of 200 with a divisor of 4 becomes 50.
  if (const i32 divisor = AiCurseDivisor(game)) context.nDuration /= divisor;
  return SkillsCurseUnit(target, &context);
}

i32 SkillsCurseUnitFromModifier(KGAMEDATA* game, Unit* monster, Unit* target) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(kModifierCurseSkill);
  if (!game || !monster || !target || !row) return 0;
  // A stat value of 23 gives 23 / 5 + 1 = level 5, and 0 gives level 1.
  const i32 level = StatsGetUnitStat(monster, 12, 0) / 5 + 1;
  CurseContext context;
  SkillsFillCurseContext(&context, game, monster, kModifierCurseSkill, level);
  // A formula that yields 0 or less still gives one frame, and 500 is held to 40.
  context.nDuration = std::clamp(SkillsEvalCalc(monster, row->nAuralencalc, kModifierCurseSkill, level), 1,
                                 kModifierCurseMostFrames);
  return SkillsCurseUnit(target, &context);
}
