// Putting items on and taking them off the body locations of a player or a
// hireling: the cursor item equipped, an equipped item onto the cursor, the
// two swapped, the two ways of a weapon that needs the other arm free, the
// weapon-set exchange and automatic equipping. Each gives 1 when done; on 0
// out (when given) says the request named an item not where it assumed.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// The marks of an arm item that decide which two arm items may be held
// together.
struct ArmProfile {
  u8 m[9];
};
ArmProfile ItemModeGetArmProfile(Unit* unit, Unit* item);
BOOL ItemModeArmsPairAllowed(const ArmProfile& a, const ArmProfile& b);

i32 ItemModeEquipItem(KGAMEDATA* game, Unit* unit, u32 itemId, i32 location, BOOL ignoreRequirements, BOOL* out);
i32 ItemModeEquipInHand(KGAMEDATA* game, Unit* unit, u32 itemId, i32 location, BOOL ignoreRequirements, BOOL* out);
i32 ItemModeUnequipItem(KGAMEDATA* game, Unit* unit, i32 location, BOOL notToCursor, BOOL* out);
i32 ItemModeSwapEquippedItem(KGAMEDATA* game, Unit* unit, u32 itemId, i32 location, BOOL ignoreRequirements,
                             BOOL* out);
i32 ItemModeSwapHandItem(KGAMEDATA* game, Unit* unit, u32 itemId, i32 location, BOOL* out);
i32 ItemModeSwitchWeaponSets(KGAMEDATA* game, Unit* player, BOOL* out);
i32 ItemModeEquipStoredItem(KGAMEDATA* game, Unit* unit, u32 itemId, i32 location);
i32 ItemModeAutoEquip(KGAMEDATA* game, Unit* unit, Unit* item, BOOL ignoreRequirements);
BOOL ItemModeFindEquipLocation(Unit* unit, Unit* item, i32* location, BOOL ignoreRequirements);
