// A unit's skills: a chain of skill records in the order they were added,
// with the skill in each hand and the one being used. Only the records and
// what the unit record needs of them live here so far.
#pragma once

#include "Platform/PlatTypes.h"

struct PoolSystem;
struct SkillsRecord;
struct Unit;

struct Skill {
  const SkillsRecord* pSkillsTxt;
  Skill* pNextSkill;
  i32 eMode;
  u32 dwFlags;
  i32 nParamX;
  i32 nParamY;
  i32 nVar[4];
  i32 nSkillLevel;   // learned points
  i32 nExtraLevels;
  i32 nQuantity;
  i32 nOwnerId;      // -1 for the unit's own skill, else the granting item's id
  i32 nCharges;
  i32 bCharged;
};

struct SkillList {
  PoolSystem* pMemPool;
  Skill* pFirstSkill;
  Skill* pLeftSkill;
  Skill* pRightSkill;
  Skill* pUsedSkill;
  u32 dwValue;  // client only
};

SkillList* SkillsAllocList(PoolSystem* pool, const char* file, int line);
// Frees every record, then the list, and clears the unit's field.
void SkillsFreeList(Unit* unit);
// The row's skill id, 0 for null.
i32 SkillsGetSkillId(const Skill* skill, const char* file = nullptr, int line = 0);
// Owner id; a null skill is fatal.
i32 SkillsGetOwnerId(const Skill* skill);

// "Param7" + (level - 1) x "Param8" of the skill; 0 outside the table or
// below level 1.
i32 SkillsGetLinearParam(i32 skillId, i32 level);
// The data tables' passive skills.
i32 SkillsGetPassiveCount();
i32 SkillsGetPassiveSkill(i32 index);  // -1 outside the list
