// Temporary definitions of what sibling branches build; deleted at merge.
#include <cstdlib>

#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"

// seam: built by combat
Unit* MonsterGetPrimaryWeapon(Unit* unit) {
  if (!unit || !unit->pInventory) return nullptr;
  Unit* item = nullptr;
  i32 location = 0, wield = 0;
  return INVENTORYGetPrimaryWeapon(unit->pInventory, &item, &location, &wield) ? item : nullptr;
}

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

// seam: built by monster
i32 MonsterGetSpecialClass(const Unit* unit) {
  if (!unit || unit->eType != UNIT_MONSTER) return 0;
  switch (unit->dwClassId) {
    case 271: return 1;
    case 338: return 2;
    case 359: return 3;
    case 560:
    case 561: return 4;
    default: return 0;
  }
}
