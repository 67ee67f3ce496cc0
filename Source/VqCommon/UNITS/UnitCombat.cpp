#include "VqCommon/UNITS/UnitCombat.h"

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/UNITS/Units.h"

i32 UnitCanDualWield(Unit* unit) {
  if (!unit) return 0;
  if (unit->eType == UNIT_PLAYER) return unit->dwClassId == 4 || unit->dwClassId == 6;
  if (unit->eType == UNIT_MONSTER)
    return (unit->dwClassId == 417 || unit->dwClassId == 418) && unit->dwClassId < sgtDataTables.nNumMonStats;
  return 0;
}

// Stand-in until the combat rules choose the weapon by the skill: the
// primary weapon.
Unit* UnitGetWeaponForSkill(Unit* unit, i32) {
  if (!unit || !unit->pInventory) return nullptr;
  Unit* item = nullptr;
  i32 location = 0, wield = 0;
  return INVENTORYGetPrimaryWeapon(unit->pInventory, &item, &location, &wield) ? item : nullptr;
}

// Stand-in until the combat rules: both arms' item stats stay as they are.
void UnitActivateWeaponStats(Unit*, i32) {}
