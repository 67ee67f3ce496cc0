// Skill numbers for a unit, a skill and a level: formulas, parameters,
// damage, mana and to-hit; whether a unit may use or learn a skill; the small
// geometric and corpse tests the skill code shares.
#pragma once

#include "Platform/PlatTypes.h"

struct GameRoom;
struct Skill;
struct SkillsRecord;
struct Unit;

// The highest parameter code of the formulas.
inline constexpr i32 SKILL_CALC_MAX_CODE = 72;
// Formulas nested deeper than this (skill and missile formulas together) give
// 0 for the inner value.
inline constexpr i32 SKILL_CALC_MAX_DEPTH = 8;
// The item type that throwing weapons descend from.
inline constexpr i32 SKILL_ITEMTYPE_THROWING = 48;
// Charges of an item skill are stat 204 under (skill << shift) + level.
inline constexpr i32 ITEM_SKILL_LEVEL_SHIFT = 6;

// Flags of the skills table read here (bit n % 8 of flag byte n / 8).
enum : i32 {
  SKILL_FLAG_KICK = 9,
  SKILL_FLAG_INGAME = 10,
  SKILL_FLAG_NOAMMO = 16,
  SKILL_FLAG_ENHANCEABLE = 17,
  SKILL_FLAG_SCROLL = 36,
};
// 0 for a null row.
i32 SkillsRowHasFlag(const SkillsRecord* row, i32 flag);

// Reasons of SkillsCanUseSkill.
enum : i32 {
  SKILL_USE_OK = 0,
  SKILL_USE_NO_MANA = 1,
  SKILL_USE_NO_WEAPON = 2,
  SKILL_USE_NOT_IN_GAME = 3,
  SKILL_USE_RESTRICTED = 4,
  SKILL_USE_PASSIVE = 5,
  SKILL_USE_AURA = 6,
  SKILL_USE_NO_LEVEL = 7,
  SKILL_USE_DELAY = 8,
};

// Formulas and parameters.
// The value of the skill formula at that offset with the context {unit, skill,
// level}; 0 without code at the offset.
i32 SkillsEvalCalc(Unit* unit, i32 calc, i32 skillId, i32 level);
i32 SkillsEvalDescCalc(Unit* unit, i32 calc, i32 skillId, i32 level);
// Skill and missile formulas re-enter each other's evaluators (skill, sklvl,
// miss, the formula codes, the missiles' damage percentages): one nesting count
// per thread, since each game runs on its own, bounds them together. An
// evaluator enters a nest only while the depth is below SKILL_CALC_MAX_DEPTH.
i32 SkillsEvalCalcDepth();  // 0 outside every formula
struct SkillsFormulaNest {
  SkillsFormulaNest();
  ~SkillsFormulaNest();
  SkillsFormulaNest(const SkillsFormulaNest&) = delete;
  SkillsFormulaNest& operator=(const SkillsFormulaNest&) = delete;
};
// Codes 0..72; 0 for a bad skill id or another code.
i32 SkillsGetParamByCode(Unit* unit, i32 code, i32 skillId, i32 level);
i32 SkillsCalcLevelBands(i32 level, i32 b1, i32 b2, i32 b3, i32 b4, i32 b5);
// A level below 0 counts as 0.
i32 SkillsGetDiminishingParam(i32 level, i32 lo, i32 hi);
// The columns; 0 for a bad id.
i32 SkillsGetParam1(i32 skillId);
i32 SkillsGetParam2(i32 skillId);
i32 SkillsGetParam3(i32 skillId);
i32 SkillsGetParam4(i32 skillId);
i32 SkillsGetParam5(i32 skillId);
i32 SkillsGetParam6(i32 skillId);
// Param(2n-1) + (level - 1) * Param(2n); 0 for a bad id or a level below 1.
i32 SkillsGetParam12ByLevel(i32 skillId, i32 level);
i32 SkillsGetParam34ByLevel(i32 skillId, i32 level);
i32 SkillsGetParam56ByLevel(i32 skillId, i32 level);
i32 SkillsGetDiminishingParam12(i32 level, i32 skillId);
i32 SkillsGetDiminishingParam34(i32 level, i32 skillId);
i32 SkillsGetDiminishingParam56(i32 level, i32 skillId);
i32 SkillsGetToHit(Unit* unit, i32 skillId, i32 level);
// 1/256 units; 0 for a bad id.
i32 SkillsGetManaCost(i32 skillId, i32 level);
// Whole points, at least 0; 0 for a bad id.
i32 SkillsGetManaCostPoints(i32 skillId, i32 level);

// Damage (1/256 units where the skill shifts).
i32 SkillsGetMinDamage(Unit* unit, i32 skillId, i32 level, i32 useWeapon);
i32 SkillsGetMaxDamage(Unit* unit, i32 skillId, i32 level, i32 useWeapon);
i32 SkillsGetElementalMinDamage(Unit* unit, i32 skillId, i32 level, i32 withBonus);
i32 SkillsGetElementalMaxDamage(Unit* unit, i32 skillId, i32 level, i32 withBonus);
i32 SkillsGetElementalLength(Unit* unit, i32 skillId, i32 level, i32 ignored);
i32 SkillsGetElementalPercentBonus(i32 element, Unit* unit, i32 value);
// skill null: the unit's used skill; hand 0..2.
i32 SkillsGetItemTypeBonus(Unit* unit, Unit* item, Skill* skill, i32 hand);
i32 SkillsGetThrowItemTypeBonus(Unit* unit, Unit* item, Skill* skill, i32 hand, i32* applied);
i32 SkillsGetPassiveItemTypeBonus(Unit* unit, i32 skillId, i32 level, i32 hand);
i32 SkillsGetKickBase(Unit* unit, i32 third);
void SkillsGetKickDamage(Unit* unit, i32* min, i32* max, i32* percent);
i32 SkillsGetState42Param(Unit* unit, i32 skillId);
// 27 (stat 157), 41 (stat 158) or 31 with the stat in *value; 0 or -1 for none.
i32 UnitGetRangedMissileType(Unit* unit, i32* value);

// Requirements.
i32 SkillsGetRequiredLevel(i32 skillId);  // 0x7FFFFFFF for a bad id
i32 SkillsGetNextLevelRequirement(Unit* unit, i32 skillId);
i32 SkillsCanLearn(Unit* unit, i32 skillId);
i32 SkillsMeetsStatRequirements(Unit* unit, i32 skillId);
i32 SkillsMeetsPrerequisites(Unit* unit, i32 skillId);  // SkillsCanLearn
i32 SkillsMeetsRequirements(Unit* unit, i32 skillId);   // SkillsMeetsStatRequirements
i32 SkillsIsEnhanceable(i32 skillId);
i32 SkillsGetRangeType(Unit* unit, Skill* skill);

// Use checks. A null record is fatal for SkillsCanUseSkill and
// SkillsHasEnoughMana.
i32 SkillsCanUseSkill(Unit* unit, Skill* skill);
i32 SkillsHasWeaponForSkill(Unit* unit, Skill* skill);
i32 SkillsCheckWeapons(Unit* unit, Skill* skill);
i32 SkillsHasEnoughMana(Unit* unit, Skill* skill);
i32 SkillsCheckRestrict(Unit* unit, Skill* skill);
i32 SkillsCheckMinMana(Unit* unit, Skill* skill);
i32 SkillsItemHasCharges(Unit* unit, Skill* skill);
i32 SkillsCheckDelay(Unit* unit, Skill* skill);
// The item at body location 5 when location is 4, else the one at 4.
Unit* SkillsGetOtherHandItem(Unit* unit, i32 location);

// Geometry and corpses.
i32 UnitLineToPointIsClear(i32 x, i32 y, Unit* unit, u16 mask);
i32 SkillsIsPointOutsideTown(Unit* unit, i32 x, i32 y);
// Outside every room is fatal.
i32 SkillsFindPointBehindTarget(Unit* unit, Unit* target, i32* x, i32* y);
i32 MonsterIsUsableCorpse(Unit* unit);
i32 MonsterIsUsableCorpseEx(Unit* unit);
i32 MonsterIsUsableCorpseEx2(Unit* unit);
i32 MonsterIsUsableSoftCorpse(Unit* unit);
i32 MonsterIsUsableSoftCorpseEx(Unit* unit);
i32 MonsterCorpseCanBeTargeted(Unit* unit, i32 allowDying);
