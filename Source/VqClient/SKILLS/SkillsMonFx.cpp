#include "VqClient/SKILLS/SkillsMonFx.h"

#include "VqClient/SKILLS/Skills.h"
#include "VqClient/UNIT/Monster.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/UNITS/Units.h"

i32 SkillCltStart34(Unit* unit, i32, i32) {
  Skill* used = unit ? UnitGetUsedSkill(unit) : nullptr;
  if (!used) return 0;
  i32 x, y;
  UnitGetTargetPoint(unit, &x, &y);
  SkillsSetSkillVar1(used, x);
  SkillsSetSkillVar2(used, y);
  return 1;
}

i32 SkillCltStart37(Unit* unit, i32, i32) {
  if (!unit || unit->eType != UNIT_MONSTER) return 0;
  MonsterClientSetClientFlag(unit, kMonsterUnderFlags, 0);
  return 1;
}

i32 SkillCltStart38(Unit* unit, i32, i32) {
  if (!unit || unit->eType != UNIT_MONSTER) return 0;
  MonsterClientSetClientFlag(unit, kMonsterUnderFlags, 1);
  return 1;
}

i32 SkillCltStart40(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = DataTablesGetSkillsRecord(skill);
  Skill* used = unit ? UnitGetUsedSkill(unit) : nullptr;
  if (!r || !used) return 0;
  SkillsSetSkillVar1(used, SkillsEvalCalc(unit, r->nCltcalc1, skill, level));
  return 1;
}

i32 SkillCltStart41(Unit* unit, i32, i32) {
  Skill* used = unit ? UnitGetUsedSkill(unit) : nullptr;
  if (!used) return 0;
  SkillsSetFlags(used, 0);
  return 1;
}

i32 SkillCltStart43(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = DataTablesGetSkillsRecord(skill);
  if (!r || r->nCltmissilea < 0 || r->nCltmissilea >= sgtDataTables.nNumMissiles) return 0;
  return ClientSkillMissileToTarget(unit, r->nCltmissilea, skill, level) ? 1 : 0;
}
