// Property mods turned into item stats: the properties table's functions, the
// legacy path of format-version-0 items, the ethereal bonus, affix fitting,
// charged skills and the packed values these stats hold.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"

struct Unit;

using ItemMod = PropertyModifier;

// Every mod of the source whose property is not negative; kinds 3 and 4 read
// their row from the item's file index.
void ITEMMODSApplyQualityMods(i32 kind, Unit* owner, Unit* item, const void* sourceRow, i32 gemApplyType,
                              i32 remove);
// One mod into the holder's list of that state (created with listFlags).
i32 ITEMMODSApplyMod(i32 kind, Unit* owner, Unit* item, const ItemMod* mod, i32 state, u32 listFlags,
                     i32 remove);
i32 ITEMMODSApplyPropertyRow(i32 kind, Unit* owner, Unit* item, const ItemMod* mod, i32 state, u32 listFlags);
void ITEMMODSApplySingleMod(Unit* item, const ItemMod* mod);
void ITEMMODSApplyEthereal(Unit* item);
