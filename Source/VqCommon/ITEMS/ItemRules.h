// The small questions about an item's kind: its type's columns, stacking,
// repair, personalising and sockets, how many sockets it may hold, the rune
// word its sockets spell, and raising base stats before a record is read.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct RunesRecord;

// ---- the item type's columns (defaults for a non-item or no type row) ----
i32 ITEMSGetType(Unit* item);  // fatal for null, 0 for a non-item
i32 ITEMSIsThrowable(Unit* item);
i32 ITEMSIsBeltable(Unit* item);
i32 ITEMSGetStaffMods(Unit* item);  // 7
i32 ITEMSGetShoots(Unit* item);
i32 ITEMSGetQuiver(Unit* item);
// Arrows and bolts: a type naming a quiver type that is not a weapon (a bow
// naming the quiver it needs stays a weapon to price, pick-up and popup).
i32 ITEMSIsAmmunition(Unit* item);
i32 ITEMSAutoStacks(Unit* item);
i32 ITEMSIsReload(Unit* item);
i32 ITEMSIsReEquip(Unit* item);
i32 ITEMSGetStorePage(Unit* item);  // 0xFF
i32 ITEMSGetVarInvGfx(Unit* item);
const char* ITEMSGetVarInvGfxFile(Unit* item, i32 n);  // ""
i32 ITEMSCanBeRare(Unit* item);
i32 ITEMSIsMagicOnly(Unit* item);
i32 ITEMSIsNormalOnly(Unit* item);
i32 ITEMSGetTypeClass(Unit* item);  // 7
i32 ITEMSGetTypeClassByIndex(Unit* item);
void ITEMSGetBodyLocs(Unit* item, u8* first, u8* second);
i32 ITEMSCanBeEquipped(Unit* item);
i32 ITEMSIsOfType53(Unit* item);

// ---- other rules ----
i32 ITEMSCheckBodyLocation(Unit* item, i32 location);
i32 ITEMSGetIndexInSet(Unit* item);
i32 ITEMSIsUpgradedBase(Unit* item);
i32 ITEMSGetSpellIcon(Unit* item);
i32 ITEMSGetMaxSockets(Unit* item);
void ITEMSSetSocketCount(Unit* item, i32 count);
void ITEMSRestoreSocketCount(Unit* item, i32 count);
// Null also when more than 6 items are socketed (a save can hold more).
const RunesRecord* ITEMSFindRuneWord(Unit* item);
const RunesRecord* ITEMSGetRuneWord(Unit* item);  // the same
i32 ITEMSCanStackTogether(Unit* item, Unit* other);
i32 ITEMSIsPlainQuality(i32 quality);
i32 ITEMSCanReplenishQuantity(Unit* item);
i32 ITEMSCanBeRepaired(Unit* item);
void ITEMSRestoreBaseStats(Unit* item, i32 stat);
i32 ITEMSHasSocketedItems(Unit* item);
i32 ITEMSIsCompactSave(Unit* item);
i32 ITEMSCanBeUpgradedByService(Unit* item);
i32 ITEMSCanBePersonalized(Unit* item);
i32 ITEMSCanAddSockets(Unit* item);
