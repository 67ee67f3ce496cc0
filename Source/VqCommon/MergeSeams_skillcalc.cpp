// Temporary definitions of what other branches build, so the skill numbers
// link before they are merged.
#include <cstdlib>

#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitSearch.h"

// seam: built by missile
i32 MissilesGetParamByCode(Unit*, Unit*, i32, i32, i32) { return 0; }
// seam: built by missile
i32 MissilesGetElementalMinDamage(Unit*, Unit*, i32, i32) { return 0; }
// seam: built by missile
i32 MissilesGetElementalMaxDamage(Unit*, Unit*, i32, i32) { return 0; }
// seam: built by missile
i32 MissilesGetElementalLength(Unit*, Unit*, i32, i32) { return 0; }
// seam: built by combat
i32 UnitIsInAttackRange(Unit*, Unit*, i32) { return 0; }
// seam: built by combat
i32 UnitGetWeaponClass(Unit*) { return 0; }
// seam: built by search
i32 UnitGetDistanceToPoint(Unit* unit, i32 x, i32 y) {
  if (!unit) return 0;
  const i32 dx = std::abs(UnitGetX(unit) - x), dy = std::abs(UnitGetY(unit) - y);
  return dx > dy ? (2 * dx + dy) / 2 : (2 * dy + dx) / 2;
}
