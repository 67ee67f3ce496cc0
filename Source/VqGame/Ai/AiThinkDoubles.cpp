#include "VqGame/Ai/AiThinkDoubles.h"

#include <algorithm>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiHireling.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/Ai/AiThinkMelee.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Pets.h"

namespace {

constexpr i32 kEventThink = 2;
constexpr i32 kMostDoubleLevel = 24;
constexpr i32 kRangeMelee = 1;

i32 Roll(Unit* u, i32 n) { return n > 0 ? static_cast<i32>(SeedRoll(&u->tSeed, n)) : 0; }

i32 OwnLevel(Unit* u, i32 skill, bool bonus) {
  Skill* s = u && skill >= 0 ? SkillsGetUnitSkill(u, skill) : nullptr;
  return s ? SkillsGetLevel(u, s, bonus ? 1 : 0) : 0;
}

// Column 8 of the class's aip rows as fixed values: 0 the skill, 1 the lowest
// strain, 2 the ceiling factor.
i32 Aip8(const MonsterAiThinkContext* ctx, i32 column) {
  return ctx && ctx->pMonStats ? ctx->pMonStats->nAiParam[7][column] : 0;
}

bool CarriesAuraState(Unit* u, const SkillsRecord* rec) {
  return rec->nAurastate > 0 && UnitHasState(u, rec->nAurastate);
}

// The aitype rules a mimic's choice must pass.
bool Allowed(Unit* owner, Unit* twin, i32 skill, Unit* target, BOOL inReach) {
  const SkillsRecord* rec = DataTablesGetSkillsRecord(skill);
  if (!rec || !AiDoubleCanHaveSkill(owner, twin, skill)) return false;
  const i32 type = rec->nAitype;
  const bool reachTypes = type == 4 || type == 13;
  if (inReach ? !reachTypes : reachTypes) return false;
  if (type == 1 && CarriesAuraState(twin, rec)) return false;
  if (!target && (type == 2 || type == 4 || type == 5 || type == 11 || type == 12 || type == 13)) return false;
  if (type == 2 && (CarriesAuraState(twin, rec) || (rec->nAuratargetstate > 0 && UnitHasState(target, rec->nAuratargetstate))))
    return false;
  return true;
}

}  // namespace

i32 AiDoubleSkillLevel(Unit* owner, i32 summonLevel, i32 skill) {
  Skill* s = owner && skill >= 0 ? SkillsGetUnitSkill(owner, skill) : nullptr;
  const i32 own = s ? SkillsGetLevel(owner, s, 0) : 1;
  return std::clamp(own / 2 + summonLevel / 2, 1, kMostDoubleLevel);
}

BOOL AiDoubleCanHaveSkill(Unit* owner, Unit* twin, i32 skill) {
  const SkillsRecord* rec = skill >= 0 ? DataTablesGetSkillsRecord(skill) : nullptr;
  if (!rec) return 0;
  if (rec->nSummon == 0) return 1;
  if (twin && rec->nSummon == static_cast<i32>(twin->dwClassId)) return 0;
  if (rec->nPettype == 0xFF || !DataTablesGetPetTypeRecord(rec->nPettype) || !owner) return 1;
  const i32 held = twin ? PlayerPetsFindByType(owner, twin->dwUnitId) : 0;
  return held != 0 && held != rec->nPettype ? 1 : 0;
}

i32 AiMimicSkillLevel(Unit* twin, Unit* owner, i32 skill, MonsterAiThinkContext* context) {
  const i32 summon = context && context->pControl ? context->pControl->anValues[2] : 0;
  (void)twin;
  return std::max(1, summon / 3 + (owner ? OwnLevel(owner, skill, true) : 1) / 2);
}

BOOL AiHasStateOfSameGroup(Unit* unit, i32 state) {
  const StatesRecord* rec = DataTablesGetStatesRecord(state);
  if (!unit || !rec || rec->nGroup == 0) return 0;
  for (i32 s = 0; s < sgtDataTables.nNumStates; ++s) {
    if (s == state || !UnitHasState(unit, s)) continue;
    const StatesRecord* other = DataTablesGetStatesRecord(s);
    if (other && other->nGroup == rec->nGroup) return 1;
  }
  return 0;
}

BOOL AiMimicSkillChance(KGAMEDATA* game, Unit* twin, Unit* owner, i32 skill, BOOL inReach,
                        MonsterAiThinkContext* context) {
  const SkillsRecord* rec = DataTablesGetSkillsRecord(skill);
  if (!game || !twin || !owner || !rec || !context || !context->pControl) return 0;
  if (rec->nCharclass != owner->dwClassId || !Allowed(owner, twin, skill, context->pTarget, inReach)) return 0;
  if (skill == 0) return 1;
  i32* v = context->pControl->anValues;
  const i32 cost = SkillsGetManaCostPoints(skill, OwnLevel(twin, skill, true));
  if (Roll(twin, 100) > 100 - cost * 160 / 100) return 0;
  if (v[0] > static_cast<i32>(game->nFrame)) return 0;
  const i32 lo = std::clamp(Aip8(context, 1), 1, 128), hi = std::clamp(Aip8(context, 2), 1, 256);
  if (v[1] < lo || v[1] > 32 * hi) v[1] = lo;
  if (Roll(twin, v[1]) > Roll(twin, 100)) return 0;
  v[1] += (320 - v[2]) * cost / (v[2] + 100);
  return 1;
}

void AiAssignMimicLevel(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!game || !monster || !context || !context->pControl) return;
  context->pControl->anValues[2] = 1;
  Unit* owner = AiGeneralGetOwner(game, monster);
  if (const i32 level = OwnLevel(owner, Aip8(context, 0), true); level > 0) context->pControl->anValues[2] = level;
}

void AiThinkOwnerMimic(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!game || !monster || !context || !context->pControl) return;
  Unit* m = monster;
  i32* v = context->pControl->anValues;
  EventRemoveUnitEventsOfType(game, m, kEventThink, 0);
  Unit* owner = AiGeneralGetOwner(game, m);
  if (!owner) {
    AiTaticsIdle(game, m, 100);
    return;
  }
  auto aip = [&](i32 i) { return AiThinkParam(game, context, i); };
  v[1] -= aip(4) + 1;
  if (v[1] < 0 || v[1] > 64 * std::clamp(Aip8(context, 2), 1, 256)) v[1] = 0;
  Unit* t = context->pTarget;
  const BOOL r = context->bInRange;
  if (context->nDistance > aip(1) || UnitGetDistance(owner, m) > aip(2)) t = nullptr;
  if (AiHirelingChooseMove(game, m, t, owner, r, context, 0, 6)) return;
  Skill* left = owner->pSkills ? SkillsGetLeftSkillOfList(owner->pSkills) : nullptr;
  Skill* right = owner->pSkills ? SkillsGetRightSkillOfList(owner->pSkills) : nullptr;
  if (!t || !left || !right) {
    AiTaticsIdle(game, m, 25);
    return;
  }
  const i32 ls = SkillsGetSkillId(left), rs = SkillsGetSkillId(right);
  for (i32 s : {ls, rs}) SkillsSetLevel(m, s, AiMimicSkillLevel(m, owner, s, context), 0, 0, 0);
  if (!SkillsGetUnitSkill(m, ls) || !SkillsGetUnitSkill(m, rs)) {
    AiTaticsIdle(game, m, 25);
    return;
  }
  i32 choice = Roll(m, 2) == 1 ? ls : rs;
  if (r && Roll(m, 100) < std::clamp(aip(3) - 2 * std::max(v[2], 1), 5, 100)) choice = 0;
  if (!AiMimicSkillChance(game, m, owner, choice, r, context)) {
    choice = choice == ls ? rs : ls;
    if (!AiMimicSkillChance(game, m, owner, choice, r, context)) {
      choice = 0;
      if (!SkillsGetUnitSkill(m, 0)) SkillsSetLevel(m, 0, 1, 0, 0, 0);
    }
  }
  Skill* own = SkillsGetUnitSkill(m, choice);
  const SkillsRecord* rec = DataTablesGetSkillsRecord(choice);
  if (!own || !rec) {
    AiTaticsIdle(game, m, 25);
    return;
  }
  if (SkillsGetRangeType(m, own) == kRangeMelee && !r) {
    AiTaticsRunToUnitQuiet(game, m, t);
    return;
  }
  AiTaticsUseSkill(game, m, static_cast<u32>(SkillsGetSkillMode(m, own)), choice, t, 0, 0);
  const i32 delay = std::max(1, SkillsEvalCalc(m, rec->nDelay, choice, SkillsGetLevel(m, own, 1)));
  v[0] = static_cast<i32>(game->nFrame) + 18 + delay / 3;
}
