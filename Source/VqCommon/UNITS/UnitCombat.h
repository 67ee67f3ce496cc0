// What the unit rules ask of a unit's weapons.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// 1 for players of class 4 and 6 and monsters of class 417 and 418; else 0
// (also for null).
i32 UnitCanDualWield(Unit* unit);
// The weapon the unit uses for its skill; for now its primary weapon (null
// without one).
Unit* UnitGetWeaponForSkill(Unit* unit, i32 alternate);
// Switches a dual-wielder's item stats to the weapon in use; nothing for now.
void UnitActivateWeaponStats(Unit* unit, i32 alternate);
