// A unit's skill list beyond its records: adding and removing skills and
// levels, item-granted skills, finding the record an id resolves to, the
// effective level, the passive stat list a skill keeps on its owner, the class
// lists, the form a shape-shifted unit takes and the target reseed that makes
// a skill's rolls repeat on server and client.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct Skill;
struct SkillList;
struct SkillsRecord;
struct StatList;

inline constexpr i32 NUM_SKILLS_PER_MONSTER = 8;
inline constexpr i32 SKILLS_DEFAULT_MAX_LEVEL = 20;
inline constexpr i32 SKILLS_NO_CLASS = 7;
inline constexpr i32 SKILLS_MAX_MODE = 32;
// Stats of a passive list: the skill and the level it was built for.
inline constexpr i32 STATS_PASSIVE_SKILL = 350;
inline constexpr i32 STATS_PASSIVE_LEVEL = 351;

// ---- lists and records ----
Skill* SkillsGetFirstSkill(SkillList* list);    // null for a null list
Skill* SkillsGetFirstSkillEx(SkillList* list);
Skill* SkillsGetLeftSkillOfList(SkillList* list);   // a null list is fatal
Skill* SkillsGetRightSkillOfList(SkillList* list);  // a null list is fatal
void SkillsSetUsedSkillOfList(SkillList* list, Skill* skill);
Skill* SkillsGetUsedSkillOfList(SkillList* list);
// Stores the client's spare value, returning the old one / reads it (0
// without a list).
u32 SkillsSwapListValue(Unit* unit, u32 value);
u32 SkillsGetListValue(Unit* unit);
const SkillsRecord* SkillsGetSkillsTxt(const Skill* skill);  // null for null
i32 SkillsGetSkillMode(Unit* unit, const Skill* skill);       // 0 for null
i32 SkillsGetSkillModeEx(const Skill* skill);
// Takes the mode only within 0..32.
void SkillsSetSkillMode(Skill* skill, i32 mode);
u32 SkillsGetFlags(const Skill* skill);  // 0 for null
void SkillsSetFlags(Skill* skill, u32 flags);  // fatal for null
// The skill code's variables and spare values; fatal for null.
i32 SkillsGetSkillVar1(const Skill* skill);
i32 SkillsGetSkillVar2(const Skill* skill);
i32 SkillsGetSkillVar3(const Skill* skill);
i32 SkillsGetSkillVar4(const Skill* skill);
void SkillsSetSkillVar1(Skill* skill, i32 value);
void SkillsSetSkillVar2(Skill* skill, i32 value);
void SkillsSetSkillVar3(Skill* skill, i32 value);
void SkillsSetSkillVar4(Skill* skill, i32 value);
i32 SkillsGetSkillParamX(const Skill* skill);
i32 SkillsGetSkillParamY(const Skill* skill);
void SkillsSetSkillParamX(Skill* skill, i32 value);
void SkillsSetSkillParamY(Skill* skill, i32 value);
void SkillsClearSkillParams(Skill* skill);
i32 SkillsGetQuantity(const Skill* skill);
void SkillsSetQuantity(Skill* skill, i32 value);
// 0 for an own skill; else the non-null outs are filled and 1 returned.
i32 SkillsGetItemSkillInfo(const Skill* skill, i32* owner, i32* skillId, i32* baseLevel, i32* charges);
// An item skill becomes charged with that many charges (1); an own skill 0.
i32 SkillsSetCharges(Skill* skill, i32 charges);
i32 SkillsGetRangeColumn(const Skill* skill);  // 0 for null

// ---- finding ----
// The record an id resolves to: an own one before item-granted ones, among
// those the highest base level (the first on ties); charged ones never.
Skill* SkillsGetUnitSkill(Unit* unit, i32 skillId);
inline Skill* SkillsFindUnitSkill(Unit* unit, i32 skillId) { return SkillsGetUnitSkill(unit, skillId); }
Skill* SkillsGetSkillByIdAndOwner(Unit* unit, i32 skillId, i32 ownerId);
inline Skill* SkillsFindUnitSkillByOwner(Unit* unit, i32 skillId, i32 ownerId) {
  return SkillsGetSkillByIdAndOwner(unit, skillId, ownerId);
}
// Fatal for a unit without skills.
i32 SkillsUnitHasSkillRow(Unit* unit, const SkillsRecord* row);
i32 SkillsGetOwnBaseLevel(Unit* unit, i32 skillId);

// ---- changing ----
Skill* SkillsAddSkill(Unit* unit, i32 skillId);
void SkillsSetLevel(Unit* unit, i32 skillId, i32 level, i32 remove, i32 unused1, i32 unused2);
void SkillsRemoveSkill(Unit* unit, i32 skillId, i32 lower);
void SkillsLowerSkillLevel(Unit* unit, i32 skillId, i32 unused1, i32 unused2);
void SkillsAddItemSkill(Unit* unit, i32 itemId, i32 skillId, i32 level, i32 charges, i32 remove);
void SkillsSetChargedSkill(Unit* unit, i32 itemId, i32 skillId, i32 level, i32 charges, i32 remove);  // the same
void SkillsSetExtraLevels(Unit* unit, i32 skillId, i32 extra);
void SkillsAddExtraLevels(Unit* unit, i32 skillId, i32 delta);
// The first record of that row and owner takes the hand; an id without a
// skills row or no such record changes nothing (ids come in requests).
void SkillsSetLeftSkill(Unit* unit, i32 skillId, i32 ownerId);
void SkillsSetRightSkill(Unit* unit, i32 skillId, i32 ownerId);
void SkillsInitPlayerSkills(Unit* unit);
void SkillsGiveClassSkills(Unit* unit);  // the same

// ---- levels ----
i32 SkillsGetLevel(Unit* unit, const Skill* skill, i32 withBonus);
i32 SkillsGetBonusLevels(Unit* unit, const Skill* skill);
i32 SkillsGetUnitBonusLevels(Unit* unit, i32 skillId);
i32 SkillsGetUnitSkillLevel(Unit* unit, i32 skillId);
i32 SkillsGetTotalLevel(Unit* unit, i32 skillId);  // the same
i32 SkillsGetMaxLevel(i32 skillId);  // 20 for a bad id or a maxlvl of 0 or less

// ---- class lists and passives ----
i32 SkillsGetCountByClass(i32 charClass);
i32 SkillsGetClassSkillByIndex(i32 charClass, i32 index);  // -1 out of range
i32 SkillsGetClass(i32 skillId);  // 7 for none or a bad id
// Fatal for a null out.
BOOL SkillsGetClassEx(i32 skillId, i32* charClass);
i32 SkillsGetPassiveState(i32 skillId);
void SkillsRefreshPassiveList(Unit* unit, i32 skillId);
void SkillsReapplyPassiveState(Unit* unit, i32 skillId);  // the same
void SkillsRefreshPassives(Unit* unit);
StatList* SkillsSetStateList(Unit* unit, i32 state, i32 create);

// ---- forms and seeds ----
void UnitGetTransformForm(Unit* unit, i32* isMonsterForm, i32* formClass, u32* mode, i32 unused1, i32 unused2);
// The maps between player and monster modes; a mode beyond its table maps
// to 1 (modes come in messages).
u32 UnitGetMonsterModeFromPlayerMode(u32 playerMode, i32 monsterClass);
u32 UnitGetPlayerModeFromMonsterMode(u32 monsterMode, i32 formClass);
i32 SkillsRemoveDisguiseStates(Unit* unit);
i32 SkillsGetDisguisedAttackRate(Unit* unit);
void SkillsReseedForTarget(Unit* unit, i32 byUnit, i32 skillId);
// The sequence a skill animates with: a player's the row's seqnum, a
// monster's that of its row's slot holding the skill; 0 for none, skill 199
// and null arguments.
i32 SkillsGetSequenceId(Unit* unit, const Skill* skill);
