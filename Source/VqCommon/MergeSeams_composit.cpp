// Stand-ins for what the skilllist branch builds, until it is merged.
#include "Platform/PlatTypes.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/UNITS/Units.h"

// seam: built by skilllist
void UnitGetTransformForm(Unit*, i32*, i32*, u32*, i32, i32) {}

// seam: built by skilllist
u32 UnitGetAnimOrSeqMode(Unit* unit) {
  if (!unit) return 0;
  return unit->hAnimSequence && (unit->eType == UNIT_PLAYER || unit->eType == UNIT_MONSTER) ? unit->dwSeqMode
                                                                                             : unit->dwMode;
}

// seam: built by skilllist
i32 UnitCanDualWield(Unit* unit) {
  if (!unit) return 0;
  if (unit->eType == UNIT_PLAYER) return unit->dwClassId == 4 || unit->dwClassId == 6;
  if (unit->eType == UNIT_MONSTER) return unit->dwClassId == 417 || unit->dwClassId == 418;
  return 0;
}

// seam: built by skilllist
i32 SkillsGetSequenceId(Unit* unit, const Skill* skill) {
  if (!unit || !skill || !skill->pSkillsTxt) return 0;
  const i32 id = SkillsGetSkillId(skill);
  if (id == 199) return 0;
  if (unit->eType == UNIT_PLAYER) return skill->pSkillsTxt->nSeqnum;
  if (unit->eType != UNIT_MONSTER) return 0;
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(unit->dwClassId);
  if (!row) return 0;
  for (i32 i = 0; i < NUM_MONSTAT_SKILLS; ++i)
    if (row->wSkill[i] == id) return row->wSkillSequence[i] == 0xFFFF ? 0 : row->wSkillSequence[i];
  return 0;
}
