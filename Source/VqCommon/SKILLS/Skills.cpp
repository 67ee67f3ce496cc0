#include "VqCommon/SKILLS/Skills.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/UNITS/Units.h"

SkillList* SkillsAllocList(PoolSystem* pool, const char* file, int line) {
  auto* list = static_cast<SkillList*>(MemPoolAlloc(pool, sizeof(SkillList), file, line));
  std::memset(list, 0, sizeof(SkillList));
  list->pMemPool = pool;
  return list;
}

void SkillsFreeList(Unit* unit) {
  if (!unit || !unit->pSkills) return;
  SkillList* list = unit->pSkills;
  for (Skill* s = list->pFirstSkill; s;) {
    Skill* next = s->pNextSkill;
    MEM_POOL_FREE(unit->pMemPool, s);
    s = next;
  }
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
