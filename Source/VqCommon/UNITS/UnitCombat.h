// Combat formulas over unit stats: defense, block, reach, the weapon a unit
// swings for its skill, alignment, life percentage, gold limits, heal cost.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

i32 UnitCalcDefense(Unit* unit);
i32 UnitGetBlockChance(Unit* unit, i32 useDexterity);  // at most 75
i32 MonsterHasShield(Unit* unit);
Unit* MonsterGetPrimaryWeapon(Unit* unit);
i32 UnitGetMeleeRange(Unit* unit);
i32 UnitIsInAttackRange(Unit* attacker, Unit* target, i32 extra);
i32 UnitIsAdjacentToObject(Unit* unit, Unit* object);
// 1 for players of class 4 and 6 and monsters of class 417 and 418; else 0
// (also for null).
i32 UnitCanDualWield(Unit* unit);
// The weapon the unit swings for its used skill: a dual-wielder's by the
// skill's weapsel (alternate picks the second hand of alternating skills),
// anyone else's primary weapon; null without one.
Unit* UnitGetWeaponForSkill(Unit* unit, i32 alternate);
// A dual-wielder's damage stats follow the weapon in use: its item list is
// applied, the other arm weapon's held back.
void UnitActivateWeaponStats(Unit* unit, i32 alternate);
i32 UnitGetHitClass(Unit* unit);
i32 UnitGetWeaponClass(Unit* unit);
i32 UnitGetItemBeltType(Unit* item);
i32 UnitsAreSameAlignment(Unit* u1, Unit* u2);
i32 UnitGetHitPointPercent(Unit* unit);
i32 UnitGetGoldLimit(Unit* unit);
i32 UnitGetStashGoldLimit(Unit* unit);
u32 UnitGetHealCost(Unit* unit);
