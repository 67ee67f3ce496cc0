// The belt: small items at up to 16 positions (column = position mod 4, row =
// position div 4), each column packed toward row 0, the usable count set by
// the belt worn.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// The cursor item of that id into the belt (automatic: the first fitting
// position, else the position); 1 when it went in, out set when the item is
// missing or not on the cursor.
i32 ItemModePutInBelt(KGAMEDATA* game, Unit* player, u32 itemId, i32 position, BOOL automatic, BOOL* out);
// The belt item of that id onto the empty cursor, its column packed.
i32 ItemModeTakeFromBelt(KGAMEDATA* game, Unit* player, u32 itemId, BOOL* out);
// The cursor item and a belt item exchanged at the belt item's position.
i32 ItemModeSwapBeltItem(KGAMEDATA* game, Unit* player, u32 cursorId, u32 beltId, BOOL* out);
// A used-up belt item: the client told (0x9C action 15, extra 0x20), freed.
void ItemModeDiscardBeltItem(KGAMEDATA* game, Unit* player, Unit* item);
void ItemModeRemoveBeltItem(KGAMEDATA* game, Unit* player, Unit* item);
// Packs the column of the position toward row 0.
void ItemModeCompactBeltColumn(Unit* player, i32 position);
// The usable positions of the belt now worn (null: none); items of lost
// positions go to page 0, else the ground, else stay where they are.
void ItemModeSetBeltSize(KGAMEDATA* game, Unit* unit, Unit* newBelt);
// A belt item dropped onto a free square near the unit with the item flags
// added, its column packed; 0, the item left where it is, when no square is
// free or it is not in the belt.
i32 ItemModeDropBeltItem(KGAMEDATA* game, Unit* unit, Unit* item, u32 itemFlags);
// The usable positions a belt gives (null: none worn).
i32 ItemModeBeltBoxes(Unit* belt);
