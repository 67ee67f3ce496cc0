/*
 * Creates and tears down the list that holds a unit's skills, and answers small questions about a
 * skill or the skill tables. A list starts empty and is released with all its records through the
 * unit that owns it.
 */
#include "VqCommon/SKILLS/Skills.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/UNITS/Units.h"

SkillList* SkillsAllocList(PoolSystem* pool, const char* file, int line) {
  auto* list = static_cast<SkillList*>(MemPoolAlloc(pool, sizeof(SkillList), file, line));
  // Zeroing makes the chain and the hand pointers start out null.
  std::memset(list, 0, sizeof(SkillList));
  list->pMemPool = pool;
  return list;
}

void SkillsFreeList(Unit* unit) {
  if (!unit || !unit->pSkills) return;
  SkillList* list = unit->pSkills;
  for (Skill* s = list->pFirstSkill; s;) {
    // The link must be read before its record is freed.
    Skill* next = s->pNextSkill;
    MEM_POOL_FREE(unit->pMemPool, s);
    s = next;
  }
  // Freed to the unit's pool, so the list must have been allocated from that same pool.
  MEM_POOL_FREE(unit->pMemPool, list);
  unit->pSkills = nullptr;
}

i32 SkillsGetSkillId(const Skill* skill, const char*, int) {
  return skill && skill->pSkillsTxt ? skill->pSkillsTxt->wSkill : 0;
}

i32 SkillsGetOwnerId(const Skill* skill) {
  if (!skill) ERROR_HALT(__LINE__);
  return skill->nOwnerId;
}

#include "VqCommon/DATATBLS/DataTbls.h"

// With nParam7 10 and nParam8 3, level 4 gives 10 + 3 x 3 = 19.
i32 SkillsGetLinearParam(i32 skillId, i32 level) {
  const SkillsRecord* record = DataTablesGetSkillsRecord(skillId);
  if (!record || level < 1) return 0;
  // Wraps like the table's 32-bit values; a large level is not undefined.
  return static_cast<i32>(static_cast<u32>(record->nParam7) +
                          static_cast<u32>(level - 1) * static_cast<u32>(record->nParam8));
}

i32 SkillsGetPassiveCount() { return sgptDataTables->nNumPassiveSkills; }

i32 SkillsGetPassiveSkill(i32 index) {
  if (index < 0 || index >= sgptDataTables->nNumPassiveSkills || !sgptDataTables->pPassiveSkills) return -1;
  return sgptDataTables->pPassiveSkills[index];
}
