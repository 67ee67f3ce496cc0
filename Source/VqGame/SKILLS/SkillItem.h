// The item-use table: what a potion, scroll or tome does when used, by the
// "pSpell" of its books row (tomes and scrolls) or of its items row.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// (game, unit, item, target or null, x, y, the books "bookskill" or -1):
// non-zero when the item did its work.
using ItemUseFunc = i32 (*)(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y, i32 param);
struct ItemUseRow {
  ItemUseFunc pfnStart;
  ItemUseFunc pfnUse;
};
inline constexpr i32 ITEM_USE_ROWS = 31;
extern const ItemUseRow ItemUseTable[ITEM_USE_ROWS];

// The row the item's books or items row names (0 for none), its books
// "bookskill" into *param (-1 for other items).
i32 SkillItemGetUseRow(Unit* item, i32* param);
// A player's town portal from where it stands to its act's town, the old
// pair closed first; refused (unit event 24) in a town and where portals are
// not opened.
i32 ItemUseTownPortal(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y, i32 param);
// Opens the item's own screen (the cube): the item becomes the player's
// interaction target and the client is told (0x77 code 21); an open stash
// is closed first (code 17), any other interaction refuses. Always 0.
i32 ItemUseOpenItemScreen(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y, i32 param);
// The item's row run on the unit: 1 when it did its work; 0 for an item
// without a row and for a refusal (the client told the use ended).
i32 SkillItemRunUseRow(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y);
