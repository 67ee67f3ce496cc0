// Durability, regeneration and charges: a broken item switched off and back
// on, the regeneration event of durability and quantity, and charged skills
// filled on repair.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// The handler of the items' regeneration event (type 3).
void ItemModeRegenerateItem(KGAMEDATA* game, Unit* item);
// One point of the stat up to the maximum, the next point scheduled; 0 when
// the item has no rate.
i32 ItemModeRegenerateStat(KGAMEDATA* game, Unit* item, i32 rateStat, i32 stat, i32 maximum);
// The frames until the next point at that rate: at least 125; 0 for none.
i64 ItemModeRegenerationDelay(i64 rate);
// Durability reached 0: the item switched off and its holder told.
void ItemModeBreakItem(KGAMEDATA* game, Unit* holder, Unit* item);
// A disabled item usable again at full durability.
void ItemModeRestoreItem(KGAMEDATA* game, Unit* holder, Unit* item);
// Every charged skill of the item filled; 1 when any was.
i32 ItemModeRechargeItem(KGAMEDATA* game, Unit* holder, Unit* item);
