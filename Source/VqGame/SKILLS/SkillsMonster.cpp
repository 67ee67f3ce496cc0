/*
 * Connects the monster code to the general skill code: one function derives a monster's damage
 * from its owner's skill, another hands a monster's missile to the shared launcher.
 */
#include "VqGame/SKILLS/SkillsMonster.h"

#include "VqGame/SKILLS/Skills.h"

#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/MONSTER/Monster.h"

BOOL SkillsGetOwnerSkillDamage(KGAMEDATA* game, Unit* monster, SkillOwnerDamage* out) {
  if (!out) return 0;
  *out = {};
  if (!monster || monster->eType != UNIT_MONSTER || !sgptDataTables) return 0;
  const auto* d = static_cast<MonsterData*>(monster->uTypeData);
  if (!d || !d->pMonStatsTxt) return 0;
  const i32 skill = d->pMonStatsTxt->wSkillDamage;
  if (skill < 1 || skill >= sgptDataTables->nNumSkills) return 0;
  Unit* owner = AiGeneralGetOwner(game, monster);
  if (!owner) return 0;
  const i32 level = SkillsGetUnitSkillLevel(owner, skill);
  // The minimum and maximum come in 1/256 points, so the shift drops the fraction: 1000 becomes 3.
  // To-hit is stored unshifted.
  out->nMinDamage = SkillsGetMinDamage(owner, skill, level, 0) >> 8;
  out->nMaxDamage = SkillsGetMaxDamage(owner, skill, level, 0) >> 8;
  out->nToHit = SkillsGetToHit(owner, skill, level);
  return 1;
}

BOOL SkillsFireMonsterMissile(KGAMEDATA* game, Unit* monster, i32 missile, i32 level, i32 x, i32 y) {
  if (!game || !monster) return 0;
  // Zero offsets start the missile at the monster itself; if x or y is 0 it flies to the monster's
  // target point instead.
  return SkillsFireMissileToTarget(game, missile, monster, 0, level, 0, 0, x, y, 0) ? 1 : 0;
}

void SkillsSetMonsterSkillLevels(Unit*, i32, i32, i32, i32) {}
