// Temporary definitions of what sibling branches build; deleted at merge.
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/Units.h"

namespace {
i32 Shifted(i32 v, const SkillsRecord* s) { return static_cast<i32>(static_cast<u32>(v) << (s->nHitShift & 31)); }
i32 Bands(i32 level, i32 b1, i32 b2, i32 b3) {
  if (level <= 8) return (level - 1) * b1;
  if (level <= 16) return 7 * b1 + (level - 8) * b2;
  return 7 * b1 + 8 * b2 + (level - 16) * b3;
}
}  // namespace

// seam: built by combat
Unit* MonsterGetPrimaryWeapon(Unit* unit) {
  if (!unit || !unit->pInventory) return nullptr;
  Unit* item = nullptr;
  i32 location = 0, wield = 0;
  return INVENTORYGetPrimaryWeapon(unit->pInventory, &item, &location, &wield) ? item : nullptr;
}

// seam: built by monster
i32 MonsterGetSpecialClass(const Unit* unit) {
  if (!unit || unit->eType != UNIT_MONSTER) return 0;
  switch (unit->dwClassId) {
    case 271: return 1;
    case 338: return 2;
    case 359: return 3;
    case 560:
    case 561: return 4;
    default: return 0;
  }
}

// seam: built by skillcalc
i32 SkillsCalcLevelBands(i32 level, i32 b1, i32 b2, i32 b3, i32 b4, i32 b5) {
  if (level <= 1) return 0;
  if (level <= 8) return (level - 1) * b1;
  if (level <= 16) return 7 * b1 + (level - 8) * b2;
  if (level <= 22) return 7 * b1 + 8 * b2 + (level - 16) * b3;
  if (level <= 28) return 7 * b1 + 8 * b2 + 6 * b3 + (level - 22) * b4;
  return 7 * b1 + 8 * b2 + 6 * b3 + 6 * b4 + (level - 28) * b5;
}

// seam: built by skillcalc
i32 SkillsGetDiminishingParam(i32 level, i32 lo, i32 hi) {
  if (level < 0) level = 0;
  const i32 q = 110 * level / (level + 6);
  const i32 v = lo + (hi - lo) * q / 100;
  return v < hi ? v : hi;
}

// seam: built by skillcalc
i32 SkillsGetParamByCode(Unit*, i32 code, i32 skillId, i32 level) {
  const SkillsRecord* s = DataTablesGetSkillsRecord(skillId);
  if (!s) return 0;
  if (code == 8) return s->nParam1;
  if (code == 16) return level;
  return 0;
}

// seam: built by skillcalc
i32 SkillsGetMinDamage(Unit*, i32 skillId, i32 level, i32) {
  const SkillsRecord* s = DataTablesGetSkillsRecord(skillId);
  if (!s) return 1;
  return Shifted(s->nMinDam + SkillsCalcLevelBands(level, s->nMinLevDam1, s->nMinLevDam2, s->nMinLevDam3,
                                                   s->nMinLevDam4, s->nMinLevDam5), s);
}

// seam: built by skillcalc
i32 SkillsGetMaxDamage(Unit*, i32 skillId, i32 level, i32) {
  const SkillsRecord* s = DataTablesGetSkillsRecord(skillId);
  if (!s) return 2;
  return Shifted(s->nMaxDam + SkillsCalcLevelBands(level, s->nMaxLevDam1, s->nMaxLevDam2, s->nMaxLevDam3,
                                                   s->nMaxLevDam4, s->nMaxLevDam5), s);
}

// seam: built by skillcalc
i32 SkillsGetElementalMinDamage(Unit*, i32 skillId, i32 level, i32) {
  const SkillsRecord* s = DataTablesGetSkillsRecord(skillId);
  if (!s || level < 1) return 0;
  return Shifted(s->nEMin + SkillsCalcLevelBands(level, s->nEMinLev1, s->nEMinLev2, s->nEMinLev3, s->nEMinLev4,
                                                 s->nEMinLev5), s);
}

// seam: built by skillcalc
i32 SkillsGetElementalMaxDamage(Unit*, i32 skillId, i32 level, i32) {
  const SkillsRecord* s = DataTablesGetSkillsRecord(skillId);
  if (!s || level < 1) return 0;
  return Shifted(s->nEMax + SkillsCalcLevelBands(level, s->nEMaxLev1, s->nEMaxLev2, s->nEMaxLev3, s->nEMaxLev4,
                                                 s->nEMaxLev5), s);
}

// seam: built by skillcalc
i32 SkillsGetElementalLength(Unit*, i32 skillId, i32 level, i32) {
  const SkillsRecord* s = DataTablesGetSkillsRecord(skillId);
  if (!s || level < 1) return 0;
  return s->nELen + Bands(level, s->nELevLen1, s->nELevLen2, s->nELevLen3);
}

// seam: built by skillcalc
i32 SkillsGetItemTypeBonus(Unit*, Unit*, Skill*, i32) { return 0; }
