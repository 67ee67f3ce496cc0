// Temporary definitions of functions other branches build; removed at merge.
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/SkillCalc.h"

// seam: built by skillcalc
i32 SkillsGetRequiredLevel(i32 skillId) {
  const SkillsRecord* r = DataTablesGetSkillsRecord(skillId);
  return r ? r->nReqlevel : 0x7FFFFFFF;
}
