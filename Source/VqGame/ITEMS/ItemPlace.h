// Moving items between a unit's cursor and the grid pages of its inventory:
// the inventory grid (page 0), page 1, the trade grid (2), the cube (3) and
// the stash (4). Each gives 1 when done; on 0 out (when given) says the
// request named an item not where it assumed.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct Inventory;

// The cursor item at (x, y) of the page its page byte names (automatic: the
// first free place); inventory null means the unit's own.
i32 ItemModePlaceItemInInventory(const char* file, int line, KGAMEDATA* game, Unit* unit, u32 itemId, i32 x, i32 y,
                                 BOOL automatic, BOOL announce, Inventory* inventory);
// The item at the first free place of the page (from the ground: it leaves
// its room).
i32 ItemModeAutoPlaceInPage(KGAMEDATA* game, Unit* unit, Unit* item, BOOL fromGround, u8 page, const char* file,
                            int line);
i32 ItemModeTakeStoredItem(KGAMEDATA* game, Unit* unit, u32 itemId, BOOL* out, BOOL announce, BOOL markLeaving,
                           Inventory* inventory, BOOL allowWithCursor);
// The cursor item and a stored item exchanged, the former at (x, y) of the
// stored item's page. The cell is tested with the stored item lifted before
// anything moves: a refusal moves nothing.
i32 ItemModeSwapStoredItem(KGAMEDATA* game, Unit* player, u32 cursorId, u32 storedId, i32 x, i32 y, BOOL* out);
i32 ItemModePutIntoContainer(KGAMEDATA* game, Unit* player, u32 itemId, u32 containerId, BOOL* out);
// Marks a new item (mode 4) as newly on the unit's cursor and makes it the
// cursor item; 1. 0, nothing changed, while the cursor holds another item.
i32 ItemModePutOnCursor(KGAMEDATA* game, Unit* unit, Unit* item);
