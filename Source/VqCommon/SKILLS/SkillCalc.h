// Skill formulas evaluated for a unit, a skill and a level.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// The value of the skill formula at that offset; 0 for now (the formula
// evaluator comes with the combat rules).
i32 SkillsEvalCalc(Unit* unit, i32 calc, i32 skillId, i32 level);
