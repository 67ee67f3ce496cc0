// The is-a test of an item over the loaded type matrix, and the accessors of
// one column of an item's base row or its type row, with the few rules that
// combine them. Called thousands of times a frame: nothing here allocates.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"

struct Unit;
struct ItemsRecord;

// The base row of an item unit; null for null, a non-item or no row.
const ItemsRecord* ITEMSGetItemsRecord(Unit* item);

// 0 for a null item or a type outside the table; its type's matrix bit, else
// its second type's (when that is 1 or more). A missing row is fatal.
i32 ITEMSIsA(Unit* item, i32 type);

// ---- by base row (a missing row is fatal unless said) ----
i32 ITEMSGetTypeByIndex(i32 row);
i32 ITEMSIsTwoHandedByIndex(i32 row);
i32 ITEMSGetMaxStackByIndex(i32 row);
i32 ITEMSGetMinStackByIndex(i32 row);
i32 ITEMSGetSpawnStackByIndex(i32 row);
i32 ITEMSHasInventoryByIndex(i32 row);   // 0 without a row
i32 ITEMSGetGemSocketsByIndex(i32 row);  // 0 without a row
i32 ITEMSGemApplyTypeByIndex(i32 row);
i32 ITEMSCanTransmogrifyByIndex(i32 row);
i32 ITEMSTestBitfield1Bit1ByIndex(i32 row);
i32 ITEMSTestBitfield1Bit2ByIndex(i32 row);
i32 ITEMSIsPlainItemByIndex(i32 row);
i32 ITEMSIsWeaponClassByIndex(i32 row, u32 code);

// ---- by item type (0 outside the table) ----
i32 ITEMSGetShootsByIndex(i32 type);
i32 ITEMSGetQuiverByIndex(i32 type);
i32 ITEMSAutoStacksByIndex(i32 type);
i32 ITEMSIsThrowableByIndex(i32 type);

// ---- by item unit ----
u32 ITEMSGetCode(Unit* item);                  // fatal for a non-item
u32 ITEMSGetGfxCode(Unit* item);               // fatal
u32 ITEMSGetNormCode(Unit* item);              // fatal
u32 ITEMSGetWeaponClass(Unit* item);           // 0
u32 ITEMSGetTwoHandedWeaponClass(Unit* item);  // fatal
i32 ITEMSGetWeaponClassNumber(Unit* item);
i32 ITEMSIsWeaponClass(Unit* item, u32 code);
i32 ITEMSGetComponent(Unit* item);   // fatal
i32 ITEMSGetBaseLevel(Unit* item);   // fatal
void ITEMSGetItemDimensions(Unit* item, u8* width, u8* height);
i32 ITEMSGetMissileType(Unit* item);  // -1
i32 ITEMSGetRangeAdder(Unit* item);
i32 ITEMSIsTwoHanded(Unit* item);
i32 ITEMSIsStackable(Unit* item);
i32 ITEMSIsUseable(Unit* item);
i32 ITEMSIsUniqueOnly(Unit* item);  // fatal
i32 ITEMSGetQuest(Unit* item);      // fatal
// maxstack + stat 254, at most 511.
i32 ITEMSGetMaxStack(Unit* item);
i32 ITEMSGetSpawnStack(Unit* item);
i32 ITEMSGetMinStack(Unit* item);
i32 ITEMSGetDurWarning(Unit* item);
i32 ITEMSGetQntWarning(Unit* item);
// A column value of 1, a missing row and a non-item give 100.
i32 ITEMSGetStrengthBonus(Unit* item);
i32 ITEMSGetDexterityBonus(Unit* item);
i32 ITEMSHasInventory(Unit* item);
i32 ITEMSHasDurability(Unit* item);
i32 ITEMSGetSocketCount(Unit* item);  // fatal
i32 ITEMSGemApplyType(Unit* item);
i32 ITEMSCanTransmogrify(Unit* item);
i32 ITEMSGetHitClass(Unit* item);
i32 ITEMSCountSocketedItems(Unit* item);

// ---- combined rules ----
i32 ITEMSIsOneOrTwoHandedFor(Unit* unit, Unit* item);
i32 ITEMSCanHoldInOneHand(Unit* unit, Unit* item);  // the same
// Of item type 53.
i32 ITEMSIsSocketFiller(Unit* item);
i32 ITEMSArePotionsOfSameKind(Unit* a, Unit* b);
i32 ITEMSHasQuantityLeft(Unit* item);
i32 ITEMSHasChargedSkills(Unit* item, i32* allFull);
// The attack animation length of a weapon; 45 when the animation is not
// found, has no frames or its speed divisor is 0.
i32 ITEMSGetAttackFrames(Unit* unit, Unit* weapon);
i32 ITEMSScaleForClassA(Unit* unit, i32 v);
i32 ITEMSScaleForClassB(Unit* unit, i32 v);
// 1 when the skill is a skills row whose skilldesc names a description row.
i32 ITEMSSkillHasDesc(i32 skill);

// Four-character codes as the tables store them (first character lowest).
constexpr u32 ItemCode(const char (&s)[5]) {
  return static_cast<u32>(static_cast<u8>(s[0])) | static_cast<u32>(static_cast<u8>(s[1])) << 8 |
         static_cast<u32>(static_cast<u8>(s[2])) << 16 | static_cast<u32>(static_cast<u8>(s[3])) << 24;
}
// An empty code cell loads as four spaces: it names nothing, as 0 does.
constexpr bool ItemCodeIsBlank(u32 code) { return code == 0 || code == ItemCode("    "); }
