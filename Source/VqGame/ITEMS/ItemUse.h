// Using items: a stored or belt item used (potions, scrolls, tomes, the quest
// items without a use function), one item used on another, identifying, and
// the key an object uses.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct ItemCreateParams;

// A stored item used at (x, y) (message 0x20); 1 when something was used.
i32 ItemModeUseStoredItem(KGAMEDATA* game, Unit* player, u32 itemId, i32 x, i32 y, BOOL* out);
// A belt item used (message 0x26); onHireling: on the player's hireling.
i32 ItemModeUseBeltItem(KGAMEDATA* game, Unit* unit, u32 itemId, i32 x, i32 y, BOOL* out, BOOL onHireling);
// The used item on the target (message 0x27); 1 when handled.
i32 ItemModeUseItemOnItem(KGAMEDATA* game, Unit* player, u32 targetId, u32 usedId, BOOL* out);
void ItemModeIdentifyItem(KGAMEDATA* game, Unit* player, Unit* item);
void ItemModeSetIdentified(KGAMEDATA* game, Unit* unit, Unit* item);
// The first key of page 0 used by an object; 1 when one was.
i32 ItemModeUseObjectKey(KGAMEDATA* game, Unit* player);
// The item-targeting skill's change of a stored item into the row its
// Transmogrify column names; a cursor item the player holds stays his.
void ItemModeTransmogrify(KGAMEDATA* game, Unit* player, Unit* item);
// A creation record for an item of newRow made from the old item at the unit.
void ItemModeFillCreateParams(ItemCreateParams* params, KGAMEDATA* game, Unit* unit, i32 newRow, Unit* oldItem);
