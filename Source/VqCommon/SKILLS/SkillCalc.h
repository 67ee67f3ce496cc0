// Skill numbers for a unit, a skill and a level: formulas, parameters,
// damage, mana and to-hit; whether a unit may use or learn a skill; the small
// geometric and corpse tests the skill code shares.
#pragma once

#include "Platform/PlatTypes.h"

struct GameRoom;
struct Skill;
struct Unit;

// Formulas and parameters.
// The value of the skill formula at that offset; 0 for now (the formula
// evaluator comes with the combat rules).
i32 SkillsEvalCalc(Unit* unit, i32 calc, i32 skillId, i32 level);
i32 SkillsEvalDescCalc(Unit* unit, i32 calc, i32 skillId, i32 level);
i32 SkillsGetParamByCode(Unit* unit, i32 code, i32 skillId, i32 level);
i32 SkillsCalcLevelBands(i32 level, i32 b1, i32 b2, i32 b3, i32 b4, i32 b5);
i32 SkillsGetDiminishingParam(i32 level, i32 lo, i32 hi);

// Damage (1/256 units where the skill shifts).
i32 SkillsGetMinDamage(Unit* unit, i32 skillId, i32 level, i32 useWeapon);
i32 SkillsGetMaxDamage(Unit* unit, i32 skillId, i32 level, i32 useWeapon);
i32 SkillsGetElementalMinDamage(Unit* unit, i32 skillId, i32 level, i32 withBonus);
i32 SkillsGetElementalMaxDamage(Unit* unit, i32 skillId, i32 level, i32 withBonus);
i32 SkillsGetElementalLength(Unit* unit, i32 skillId, i32 level, i32 ignored);
i32 SkillsGetElementalPercentBonus(i32 element, Unit* unit, i32 value);
// skill null: the unit's used skill; hand 0..2.
i32 SkillsGetItemTypeBonus(Unit* unit, Unit* item, Skill* skill, i32 hand);

// Requirements.
i32 SkillsGetRequiredLevel(i32 skillId);  // 0x7FFFFFFF for a bad id
