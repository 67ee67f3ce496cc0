// The damage and attack-rating figures the character panel shows for a skill
// ahead of its use: weapon, elemental, charge-up and thrown damage as whole
// points, the attack rating, and the arm switch that lets a dual wielder's
// two weapons be computed one after the other.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct Skill;

// A callback of SkillDescForEachArmWeapon: (unit, a, b, c, extra 1, extra 2,
// skill, 0, weapon). Damage callbacks fill min (a), max (b) and colour (c).
using SkillDescArmCallback = void (*)(Unit* unit, i32* a, i32* b, i32* c, i32 extra1, i32 extra2, Skill* skill,
                                      i32 srcDam, Unit* weapon);

i32 SkillDescGetChargeDamagePercent();
void SkillDescAddChargeElementalDamage(Unit* unit, i32* min, i32* max, i32* colour);
// 1, or 0 without a skill, its row or the unit's inventory. The outputs are
// added to: they keep what they held before.
i32 SkillDescCalcWeaponDamage(Unit* unit, i32 percent, i32* min, i32* max, i32* colour, i32 flat, Skill* skill,
                              i32 srcDam, Unit* weapon, i32 useWeaponStats);
void SkillDescAddElementalStatDamage(Unit* unit, i32* min, i32* max, i32* colour, Skill* skill);
void SkillDescAddOneElementStatDamage(i32 element, Unit* unit, i32* min, i32* max);
void SkillDescCalcFullWeaponDamage(Unit* unit, i32* min, i32* max, i32* colour, i32 percent, i32 flat, Skill* skill,
                                   i32 srcDam, Unit* weapon);
void SkillDescAddScaledWeaponDamage(Unit* unit, i32* min, i32* max, i32* colour, Skill* skill, i32 factor,
                                    Unit* weapon);
void SkillDescCalcThrowDamage(Unit* unit, i32* min, i32* max, i32* colour, i32 percent, i32 flat, Skill* skill,
                              i32 srcDam, Unit* weapon);
// 1, or 0 without a unit, a skill or its row.
i32 SkillDescCalcAttackRating(Unit* unit, Unit* weapon, i32* rating, i32* colour, i32 level, Skill* skill);
i32 SkillDescCalcAttackRatingPlain(Unit* unit, Unit* weapon, i32* rating, i32* colour, i32 level, Skill* skill);
void SkillDescAttackRatingForArm(Unit* unit, i32* rating, i32* colour, i32* unused, i32 extra1, i32 level,
                                 Skill* skill, i32 srcDam, Unit* weapon);
Unit* SkillDescSwitchToOtherArm(Unit* unit);
Unit* SkillDescSwitchToMainArm(Unit* unit);
// Outputs are three values each (a, b, c). 1, or 0 without an inventory or
// for a unit that cannot dual-wield; always ends with the main arm applied.
i32 SkillDescForEachArmWeapon(Unit* unit, i32* main, i32* other, SkillDescArmCallback callback, i32 extra1,
                              i32 extra2, Skill* skill, i32 level);
